// The run's services, built once and handed by reference to whatever needs them: the local
// storage, the record store, the write queue, the local edits, the HTTP client, the session, the
// publish settings, the sync loop and its notices, the language, the guide settings, the
// confirmer, the file helpers and the choosers' folders, the report exports, the colour theme and
// the clock. Nothing reaches them otherwise.
#pragma once

#include "data/host/chooser_folders.h"
#include "data/host/clock.h"
#include "data/host/file_helpers.h"
#include "data/host/host.h"
#include "data/host/key_value_storage.h"
#include "data/publish/publish_settings.h"
#include "data/store/record_store.h"
#include "data/sync/http_client.h"
#include "data/sync/local_edits.h"
#include "data/sync/session.h"
#include "data/sync/sync_loop.h"
#include "data/sync/write_queue.h"
#include "ui/app/freed_memory.h"
#include "ui/app/theme_setting.h"
#include "ui/widgets/confirmer.h"
#include "ui/texts/guide_settings.h"
#include "ui/texts/language.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kelvora {


struct ReportExports;

class AppServices : public QObject {
  Q_OBJECT

 public:
  // What a test (or a run without parts of the platform) puts in place of the usual parts.
  struct Options {
    // The system clock when none is given.
    std::unique_ptr<Clock> clock;
    // The store over the host's database, or over the local storage without a host.
    std::unique_ptr<RecordStore> store;
    // A dialog over the window given to attachWindow.
    std::unique_ptr<Confirmer> confirmer;
    // The report functions, made ready on the first call; reportExports() when not set.
    std::function<const ReportExports&()> reports;
    // Where files go without the host; the user's downloads folder when empty.
    QString downloadFolder;
    // The desktop's light or dark preference, asked only when the user has chosen no theme;
    // light without one.
    std::function<std::optional<Theme>()> desktopTheme;
    // Paints the theme (at construction and on every change); nothing is painted without one.
    std::function<void(Theme)> applyTheme;
    // Puts the language into Qt's own widgets (at construction and on every change, before the
    // screens re-render); they stay as Qt made them without one.
    std::function<void(Language)> applyLanguage;
    // The host's choosers' folders, which its save dialog uses too; else the services keep their
    // own in the storage.
    std::optional<std::reference_wrapper<ChooserFolders>> chooserFolders;
    // The publish settings' token is read from the credential store by restorePublishToken()
    // (the window calls it once its first screen is painted) instead of before ready(): a first
    // start then never waits for the credential store.
    bool publishTokenLater = false;
  };

  // `host` is null for a run without the desktop host. The host and the storage must outlive
  // this object. Nothing is read from the credential store until start().
  AppServices(Host* host, KeyValueStorage& storage, Options options);
  AppServices(Host* host, KeyValueStorage& storage);
  ~AppServices() override;
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // Restores the stored session and the publish settings' token (each read once for the run;
  // the token later with Options::publishTokenLater), then keeps the sync loop running exactly
  // while a user is logged in. `done` (optional) is called once they are in place, right after
  // ready() is emitted.
  void start(std::function<void()> done = {});
  // Reads the publish settings' token, once; nothing when start() did already.
  void restorePublishToken();
  // The session and the publish settings were restored: the frame may choose its first screen.
  bool isReady() const { return m_ready; }

  // The application window: its close waits for the writes still due (and asks first when some
  // could not be saved), and questions open over it (unless a confirmer was given).
  void attachWindow(QWidget* window);

  Host* host() const { return m_host; }
  KeyValueStorage& storage() { return m_storage; }
  Clock& clock() { return *m_clock; }
  RecordStore& store() { return *m_store; }
  WriteQueue& queue() { return m_queue; }
  HttpClient& http() { return m_http; }
  SessionState& session() { return m_session; }
  PublishSettingsStore& publishSettings() { return m_publishSettings; }
  SyncLoop& syncLoop() { return m_syncLoop; }
  DataChangedNotices& notices() { return m_syncLoop.notices(); }
  LocalEdits& edits() { return m_edits; }
  LanguageProvider& language() { return m_language; }
  GuideSettings& guides() { return m_guides; }
  ThemeSetting& theme() { return m_theme; }
  Confirmer& confirmer() { return *m_confirmer; }
  FreedMemory& freedMemory() { return m_freedMemory; }
  const FileHelpers& files() const { return m_files; }
  // Where the open choosers start, by kind of file.
  ChooserFolders& chooserFolders() { return m_chooserFolders; }
  // The report functions, made ready (fonts loaded) on the first call.
  const std::function<const ReportExports&()>& reports() const { return m_reports; }

  bool isSyncLoopRunning() const { return static_cast<bool>(m_stopSyncLoop); }

 Q_SIGNALS:
  // The sync loop started (a user logged in) or stopped (the session ended).
  void syncLoopRunningChanged(bool running);
  // Once per run, when the stored session and publish settings are in place.
  void ready();

 private:
  void followSession();

  Host* m_host;
  KeyValueStorage& m_storage;
  std::unique_ptr<Clock> m_clock;
  std::unique_ptr<RecordStore> m_store;
  ThemeSetting m_theme;  // applied after the store is made and before the language is read
  WriteQueue m_queue;
  HttpClient m_http;
  SessionState m_session;
  PublishSettingsStore m_publishSettings;
  SyncLoop m_syncLoop;
  LocalEdits m_edits;
  LanguageProvider m_language;
  GuideSettings m_guides;
  FileHelpers m_files;
  std::unique_ptr<ChooserFolders> m_ownChooserFolders;  // without the host's
  ChooserFolders& m_chooserFolders;
  std::unique_ptr<Confirmer> m_confirmer;
  bool m_ownConfirmer;
  FreedMemory m_freedMemory;
  std::function<const ReportExports&()> m_reports;
  std::function<void()> m_stopSyncLoop;
  bool m_started = false;
  bool m_ready = false;
  bool m_publishTokenLater;
  bool m_publishTokenAsked = false;
};

}  // namespace kelvora
