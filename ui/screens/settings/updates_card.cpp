/*
 * Reads the program's version, looks for an update when asked and offers it through the install
 * button. check(), drop() and the version answer change the members and then call render(), which
 * sets the visible state from them and from the installer. Changes of the installer or the
 * language lead to render() as well. The install button is the exception: it is handed the update
 * separately, so m_update and setUpdate() must change together.
 */
#include "ui/screens/settings/updates_card.h"

#include "ui/app/app_services.h"
#include "ui/app/update_installer.h"
#include "ui/screens/common/screen_page.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kelvora {

UpdatesCard::UpdatesCard(AppServices& services, QWidget* parent)
    : Card(parent),
      m_services(services),
      m_installer(new UpdateInstaller(services.host(), this)),
      m_title(addCardTitle(this)),
      m_hint(makeHint(this)),
      m_actions(new QWidget(this)) {
  body()->addWidget(m_hint);
  auto* row = new QHBoxLayout(m_actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  m_check = new QPushButton(m_actions);
  setLook(m_check, ButtonLook::secondary);
  m_install = new UpdateInstallButton(*m_installer, services.language(), m_actions);
  m_progress = new QProgressBar(m_actions);
  m_progress->setRange(0, 100);
  m_progress->setTextVisible(false);
  m_progress->setFixedWidth(120);
  m_message = makePlainLabel(m_actions);
  setLook(m_message, TextLook::small);
  m_failed = makePlainLabel(m_actions);
  setLook(m_failed, TextLook::error);
  row->addWidget(m_check);
  row->addWidget(m_install);
  row->addWidget(m_progress);
  row->addWidget(m_message);
  row->addWidget(m_failed);
  row->addStretch(1);
  body()->addWidget(m_actions);
  connect(m_check, &QPushButton::clicked, this, &UpdatesCard::check);
  connect(m_installer, &UpdateInstaller::changed, this, &UpdatesCard::render);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &UpdatesCard::render);
  // Without a version yet, this shows the hint for the installed program and hides the row of
  // actions. The answer below renders again.
  render();
  // The card may be deleted before the host answers, so the callback holds a guarded pointer and
  // not this.
  QPointer<UpdatesCard> self(this);
  readAppVersion(services.host(), [self](std::optional<QString> version) {
    if (!self) return;
    self->m_version = std::move(version);
    self->render();
  });
}

void UpdatesCard::drop() {
  // Makes the answer of a running check stale. That answer no longer clears m_checking, so the
  // next line has to.
  ++m_visit;
  m_checking = false;
  m_update.reset();
  m_install->setUpdate(std::nullopt);
  m_messageKind = Message::None;
  m_installer->clearError();
  render();
}

void UpdatesCard::check() {
  // A second check while one runs would give two answers for the same visit, and a check during an
  // install could swap the update on offer.
  if (m_checking || m_installer->installing()) return;
  m_checking = true;
  m_messageKind = Message::None;
  render();
  QPointer<UpdatesCard> self(this);
  const int visit = m_visit;
  // A failed check leaves m_update alone, a found update replaces it, and an answer without one
  // clears it.
  checkForUpdate(m_services.host(), [self, visit](HostResult<std::optional<AvailableUpdate>> found) {
    if (!self || self->m_visit != visit) return;
    self->m_checking = false;
    if (!found.ok()) {
      // The update found before stays on offer.
      self->m_messageKind = Message::Offline;
    } else if (found.value()) {
      self->m_update = found.value();
      self->m_messageKind = Message::Available;
    } else {
      self->m_update.reset();
      self->m_messageKind = Message::Latest;
    }
    // After a failed check this hands over the earlier update once more, or none if there was
    // none.
    self->m_install->setUpdate(self->m_update);
    self->render();
  });
}

void UpdatesCard::render() {
  const Translate t = m_services.language().t();
  m_title->setText(t(TextKey::updates));
  m_actions->setVisible(m_version.has_value());
  // The remaining widgets all sit in the hidden m_actions, so they need no texts in this case.
  if (!m_version) {
    m_hint->setText(t(TextKey::updateDesktopOnly));
    return;
  }
  m_hint->setText(t(TextKey::updateHint, {{"version", *m_version}}));
  m_check->setText(t(m_checking ? TextKey::updateChecking : TextKey::updateCheck));
  m_check->setEnabled(!m_checking && !m_installer->installing());
  m_install->setVisible(m_update.has_value());
  // The bar needs both a running install and a known progress; an install that reports none shows
  // no bar.
  m_progress->setVisible(m_installer->installing() && m_installer->progress().has_value());
  // Turns a fraction into whole percent and cuts the rest: 0.5 gives 50 and 0.999 gives 99.
  // Without progress it is 0.
  m_progress->setValue(static_cast<int>(m_installer->progress().value_or(0) * 100.0));
  switch (m_messageKind) {
    case Message::None: m_message->clear(); break;
    case Message::Available:
      m_message->setText(t(TextKey::updateAvailable, {{"version", m_update ? m_update->version : QString()}}));
      break;
    case Message::Latest: m_message->setText(t(TextKey::updateNone)); break;
    case Message::Offline: m_message->setText(t(TextKey::updateOffline)); break;
  }
  // Failures to check use the message label in its error look, while installer errors have
  // m_failed, so both can show at once.
  m_message->setVisible(m_messageKind != Message::None);
  switchLook(m_message, TextLook::error, m_messageKind == Message::Offline);
  m_failed->setText(t(TextKey::updateFailed));
  m_failed->setVisible(m_installer->error().has_value());
}

}  // namespace kelvora
