/*
 * Builds the services in dependency order and ties the sync loop to the login. start() restores
 * the session and, unless put off, the publish token; once the awaited answers are in,
 * followSession() runs now and on each session change. The stop function in `m_stopSyncLoop`
 * doubles as the running flag: it is set exactly while the loop runs. attachWindow() later puts
 * the questions and the close guard over the window.
 */
#include "ui/app/app_services.h"

#include "ui/app/close_guard.h"
#include "ui/reports/reports.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace kelvora {

namespace {

std::unique_ptr<Clock> orSystemClock(std::unique_ptr<Clock> clock) {
  if (clock) return clock;
  return std::make_unique<SystemClock>();
}

}  // namespace

// Members are initialised in the header's order, not this list's. `m_clock` and `m_store` must
// precede the parts that dereference them, and `m_confirmer` must precede `m_ownConfirmer`, which
// records whether it came in empty.
AppServices::AppServices(Host* host, KeyValueStorage& storage, Options options)
    : m_host(host),
      m_storage(storage),
      m_clock(orSystemClock(std::move(options.clock))),
      m_store(options.store ? std::move(options.store)
                            : createRecordStore(m_host, m_storage, *m_clock)),
      m_theme(m_storage, std::move(options.desktopTheme), std::move(options.applyTheme)),
      m_http(*m_clock),
      m_session(m_host, m_storage),
      m_publishSettings(m_host, m_storage),
      m_syncLoop({*m_store, m_queue, m_http, m_session, m_storage, *m_clock}),
      m_edits(*m_store, m_queue, *m_clock,
              sessionWiring(m_session, [this](int delayMs) { m_syncLoop.scheduleSync(delayMs); })),
      m_language(m_storage, std::move(options.applyLanguage)),
      m_guides(m_storage),
      m_files(m_host, std::move(options.downloadFolder)),
      m_ownChooserFolders(options.chooserFolders ? nullptr
                                                 : std::make_unique<ChooserFolders>(m_storage)),
      m_chooserFolders(options.chooserFolders ? options.chooserFolders->get() : *m_ownChooserFolders),
      m_confirmer(std::move(options.confirmer)),
      m_ownConfirmer(!m_confirmer),
      m_freedMemory(*m_clock),
      m_reports(options.reports ? std::move(options.reports) : std::function(reportExports)),
      m_publishTokenLater(options.publishTokenLater) {
  if (m_ownConfirmer) m_confirmer = std::make_unique<DialogConfirmer>(nullptr, &m_language);
}

AppServices::AppServices(Host* host, KeyValueStorage& storage)
    : AppServices(host, storage, Options()) {}

AppServices::~AppServices() {
  // The loop's timers go before the parts they would reach.
  if (m_stopSyncLoop) std::exchange(m_stopSyncLoop, {})();
}

void AppServices::start(std::function<void()> done) {
  if (m_started) {
    if (done) done();
    return;
  }
  m_started = true;
  // The reads answer later; the run goes on once they are in.
  auto remaining = std::make_shared<int>(m_publishTokenLater ? 1 : 2);
  // Both reads share the counter: with 2, the first answer leaves 1 and returns, the second
  // reaches 0 and goes on. If the services are gone by then, `done` is not called.
  auto oneIn = [self = QPointer<AppServices>(this), remaining, done = std::move(done)] {
    if (--*remaining > 0 || !self) return;
    // Connected only now, so no change during the restore starts the loop early; the direct call
    // below catches up with the restored session.
    connect(&self->m_session, &SessionState::sessionChanged, self, &AppServices::followSession);
    self->followSession();
    self->m_ready = true;
    Q_EMIT self->ready();
    if (done) done();
  };
  m_session.restore(oneIn);
  if (m_publishTokenLater) return;
  m_publishTokenAsked = true;
  m_publishSettings.restore(oneIn);
}

void AppServices::restorePublishToken() {
  if (m_publishTokenAsked) return;
  m_publishTokenAsked = true;
  // The empty callback means nothing waits for this read.
  m_publishSettings.restore({});
}

void AppServices::attachWindow(QWidget* window) {
  if (m_ownConfirmer) m_confirmer = std::make_unique<DialogConfirmer>(window, &m_language);
  // Work whose saving failed is not dropped without a word.
  new CloseGuard(m_queue, window, [this](QObject* context, std::function<void(bool)> answer) {
    const Translate t = m_language.t();
    ConfirmOptions question;
    question.title = t(TextKey::closeUnsaved);
    question.message = t(TextKey::confirmCloseUnsaved);
    question.confirmLabel = t(TextKey::closeUnsaved);
    question.danger = true;
    m_confirmer->ask(question, context, std::move(answer));
  });
}

void AppServices::followSession() {
  const bool loggedIn = m_session.session().has_value();
  // A session change that leaves the user logged in stops here, so the loop is not started twice.
  if (loggedIn == isSyncLoopRunning()) return;
  if (loggedIn) {
    m_stopSyncLoop = m_syncLoop.startSyncLoop();
  } else {
    // Emptied before the call, so isSyncLoopRunning() is already false while the loop stops.
    std::exchange(m_stopSyncLoop, {})();
  }
  Q_EMIT syncLoopRunningChanged(loggedIn);
}

}  // namespace kelvora
