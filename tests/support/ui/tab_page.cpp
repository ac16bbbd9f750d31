/*
 * Wraps a widget in a frameless scroll area that resizes its contents to the viewport, with fixed
 * margins around the widget and, when asked, a stretch that takes the spare height below it.
 */
#include "support/ui/tab_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora::test {

TabPage::TabPage(QWidget* content, bool stretch) : m_scroll(new QScrollArea) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 16, 24, 16);
  column->addWidget(content);
  if (stretch) column->addStretch(1);
  m_scroll->setWidget(inner);
  outer->addWidget(m_scroll);
}

}  // namespace kelvora::test
