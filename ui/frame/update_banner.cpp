/*
 * Offers an update, lets the user install or postpone it, and shows the installation's progress or
 * failure. The constructor starts one check, whose answer fills m_update; from then on render()
 * works out visibility and contents from m_update, m_hiddenForNow and the installer's state. The
 * installer's changes, the "Later" button and language changes all go through render(), so no
 * other place decides when the bar appears.
 */
#include "ui/frame/update_banner.h"

#include "ui/app/app_services.h"
#include "ui/app/update_installer.h"
#include "ui/screens/common/screen_page.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kelvora {

// Members are initialised in the order the class declares them. m_installer must stay ahead of
// m_install there, because the button's constructor is given *m_installer.
UpdateBanner::UpdateBanner(AppServices& services, QWidget* parent)
    : QFrame(parent),
      m_services(services),
      m_installer(new UpdateInstaller(services.host(), this)),
      m_available(makePlainLabel(this)),
      m_separator(makePlainLabel(this)),
      m_notes(makePlainLabel(this)),
      m_failed(makePlainLabel(this)),
      m_install(new UpdateInstallButton(*m_installer, services.language(), this)),
      m_progress(new QProgressBar(this)),
      m_laterButton(new QPushButton(this)) {
  setObjectName(QStringLiteral("updateBanner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(10);
  m_separator->setText(QStringLiteral(" · "));
  setLook(m_notes, TextLook::muted | TextLook::small);
  setLook(m_failed, TextLook::error);
  m_progress->setRange(0, 100);
  m_progress->setTextVisible(false);
  m_progress->setFixedWidth(120);
  setLook(m_laterButton, ButtonLook::secondary);
  row->addWidget(m_available);
  row->addWidget(m_separator);
  row->addWidget(m_notes);
  row->addStretch(1);
  row->addWidget(m_failed);
  row->addWidget(m_progress);
  row->addWidget(m_install);
  row->addWidget(m_laterButton);
  connect(m_laterButton, &QPushButton::clicked, this, [this] {
    // A plain hide() would not last: the next installer or language signal calls render(), which
    // would show the bar again.
    m_hiddenForNow = true;
    render();
  });
  connect(m_installer, &UpdateInstaller::changed, this, &UpdateBanner::render);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &UpdateBanner::render);
  applyColours();
  hide();
  if (!services.host()) return;
  // The check can answer after the banner is destroyed; the callback tests this pointer before it
  // touches anything.
  QPointer<UpdateBanner> self(this);
  checkForUpdate(services.host(), [self](HostResult<std::optional<AvailableUpdate>> found) {
    // A failure counts as no update and is never shown.
    if (!self || !found.ok() || !found.value()) return;
    self->m_update = found.value();
    self->m_install->setUpdate(self->m_update);
    self->render();
  });
}

void UpdateBanner::render() {
  const bool show = m_update && !m_hiddenForNow;
  if (!show) {
    hide();
    return;
  }
  const Translate t = m_services.language().t();
  m_available->setText(t(TextKey::updateAvailable, {{"version", m_update->version}}));
  const QString notes = m_update->body.value_or(QString()).trimmed();
  m_notes->setText(notes);
  // Without notes the separator goes too, so that no lone dot follows the version text.
  m_separator->setVisible(!notes.isEmpty());
  m_notes->setVisible(!notes.isEmpty());
  m_failed->setText(t(TextKey::updateFailed));
  m_failed->setVisible(m_installer->error().has_value());
  m_progress->setVisible(m_installer->installing() && m_installer->progress().has_value());
  // Progress is a share of 1 and the bar runs to 100; fractions are cut, so 0.426 shows as 42.
  // Without a value the bar is set to 0, but it is hidden then.
  m_progress->setValue(static_cast<int>(m_installer->progress().value_or(0) * 100.0));
  m_laterButton->setText(t(TextKey::updateLater));
  // Hidden during an installation, so the bar cannot be put away while it shows progress.
  m_laterButton->setVisible(!m_installer->installing());
  // The class name is needed: the local bool `show` hides the member function.
  QFrame::show();
}

void UpdateBanner::applyColours() {
  const ThemeColours& c = appliedColours();
  // The selectors match the object name set in the constructor; renaming it there alone would lose
  // these colours.
  const QString sheet =
      QStringLiteral("QFrame#updateBanner { background: %1; border: none; border-bottom: 1px solid %2; }"
                     " QFrame#updateBanner QLabel { background: transparent; }")
          .arg(c.accentSoft.name(), c.border.name());
  // Setting a sheet repolishes, which may tell of a palette change again.
  if (styleSheet() != sheet) setStyleSheet(sheet);
}

void UpdateBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyColours();
  QFrame::changeEvent(event);
}

}  // namespace kelvora
