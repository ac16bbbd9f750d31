/*
 * Sets the margins, wrapping and size rules of the card, the table scroll area and the warning
 * block.
 */
#include "ui/widgets/card.h"
#include "ui/widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

Card::Card(QWidget* parent) : QFrame(parent), m_body(new QVBoxLayout(this)) {
  m_body->setContentsMargins(16, 14, 16, 14);
  m_body->setSpacing(10);
}

TableScroll::TableScroll(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  forgetStylesWithViewports(*this);
}

void fillRestOfTab(QScrollArea& area) {
  constexpr int kLeastHeight = 260;
  // Ignored drops the contents' size hint, so a long table cannot demand its full height; the
  // minimum below still holds.
  area.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  area.setMinimumHeight(kLeastHeight);
}

WarningBlock::WarningBlock(const QString& text, QWidget* parent)
    : QFrame(parent), m_label(new QLabel(text, this)) {
  // A QLabel left to itself guesses the format and would render text that looks like markup.
  m_label->setTextFormat(Qt::PlainText);
  m_label->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(m_label);
}

void WarningBlock::setText(const QString& text) {
  m_label->setText(text);
}

QString WarningBlock::text() const {
  return m_label->text();
}

}  // namespace kelvora
