/*
 * Provides the number texts and labels for grid cells, including a label that shortens its text
 * when space runs out. ElidedLabel keeps the whole text and cuts only what it paints, so the width
 * test and the tooltip still work on the full text.
 */
#include "ui/screens/common/grid_cells.h"

#include "core/model/numbers.h"
#include "ui/widgets/input_fields.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kelvora::grid {

QString number(double value) { return QString::fromStdString(formatNumber(value)); }

QLabel* plainLabel(const QString& text, Qt::Alignment align) {
  auto* label = new QLabel(text);
  // Without this QLabel guesses the format and could render a text containing tags as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

void makeStrong(QWidget* widget) {
  QFont font = widget->font();
  font.setWeight(QFont::DemiBold);
  widget->setFont(font);
}

ElidedLabel::ElidedLabel() {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  // Lets a layout squeeze the label to about four letters and an ellipsis; shorter texts keep
  // their own smaller width.
  const int least = fontMetrics().horizontalAdvance(QStringLiteral("Mmmm…")) + contentsMargins().left() +
                    contentsMargins().right();
  return {std::min(whole.width(), least), whole.height()};
}

bool ElidedLabel::elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

bool ElidedLabel::event(QEvent* event) {
  // The event goes on to QLabel only when the tip has not handled it.
  return showWholeTextTip(*this, event, elided(), text()) || QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (!elided()) return QLabel::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                        foregroundRole());
}

}  // namespace kelvora::grid
