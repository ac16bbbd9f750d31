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

// A name that gives way when a wide grid is short of room: cut with an ellipsis, whole in its
// tool tip and to assistive technology.
class ElidedLabel : public QLabel {
public:
  ElidedLabel();
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool elided() const;
};

}  // namespace kelvora::grid
