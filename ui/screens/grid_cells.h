// Small pieces of the entry grids (score cards, team card, trials): cells that are set only
// when their text changed, so that updating a grid on every keystroke relays nothing out.
#pragma once

#include <QLabel>
#include <QString>

#include <string_view>

namespace kelvora::grid {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A number as every grid writes it (formatNumber).
QString number(double value);

inline void setTextIfChanged(QLabel* label, const QString& text) {
  if (label && label->text() != text) label->setText(text);
}

inline void setToolTipIfChanged(QWidget* widget, const QString& tip) {
  if (widget->toolTip() != tip) widget->setToolTip(tip);
}

// A label of plain text.
QLabel* plainLabel(const QString& text = {}, Qt::Alignment align = Qt::AlignLeft);

// Semi-bold: the figures that matter most in a row.
void makeStrong(QWidget* widget);

}  // namespace kelvora::grid
