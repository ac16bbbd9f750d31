/*
 * Makes the number texts, labels and semi-bold font that the entry grids share.
 */
#include "ui/screens/grid_cells.h"

#include "core/model/numbers.h"

namespace kelvora::grid {

QString number(double value) { return QString::fromStdString(formatNumber(value)); }

QLabel* plainLabel(const QString& text, Qt::Alignment align) {
  auto* label = new QLabel(text);
  // Text with angle brackets shows as typed, not as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

void makeStrong(QWidget* widget) {
  QFont font = widget->font();
  font.setWeight(QFont::DemiBold);
  widget->setFont(font);
}

}  // namespace kelvora::grid
