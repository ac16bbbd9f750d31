/*
 * Keeps the fold state in m_open and draws it through render(), which sets the arrow and shows or
 * hides the body. A click goes through toggle() to setOpen(), which stores the state in the
 * memory, if there is one, before it draws and signals the change. The memory is read only in the
 * constructor.
 */
#include "ui/widgets/fold_section.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

QString foldSummaryText(bool open, const QString& title) {
  QString text = (open ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + title;
  // Button text takes a single "&" as a shortcut mark, so "R&D" is set as "R&&D" to show as "R&D".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

FoldSection::FoldSection(QWidget* parent) : FoldSection(nullptr, {}, false, parent) {}

FoldSection::FoldSection(FoldMemory* memory, const QString& key, bool openByDefault, QWidget* parent)
    : QFrame(parent),
      m_memory(memory),
      m_key(key),
      m_open(memory ? memory->isOpen(key, openByDefault) : openByDefault),
      m_summary(new QPushButton(this)),
      m_layout(new QVBoxLayout(this)) {
  m_summary->setObjectName(QStringLiteral("foldSummary"));
  m_summary->setCursor(Qt::PointingHandCursor);
  m_summary->setFlat(true);
  m_layout->setContentsMargins(16, 12, 16, 12);
  m_layout->setSpacing(10);
  m_layout->addWidget(m_summary);
  connect(m_summary, &QPushButton::clicked, this, &FoldSection::toggle);
  render();
}

void FoldSection::setTitle(const QString& title) {
  m_title = title;
  render();
}

void FoldSection::setBody(QWidget* body) {
  delete m_body;
  m_body = body;
  if (body) {
    body->setParent(this);
    m_layout->addWidget(body);
  }
  render();
}

void FoldSection::setOpen(bool open) {
  // An unchanged state is neither stored nor signalled.
  if (open == m_open) return;
  m_open = open;
  if (m_memory) m_memory->setOpen(m_key, open);
  render();
  Q_EMIT openChanged(open);
}

void FoldSection::render() {
  m_summary->setText(foldSummaryText(m_open, m_title));
  if (m_body) m_body->setVisible(m_open);
}

}  // namespace kelvora
