/*
 * Builds the host in one constructor: first the services, then the configuration and permission
 * tables, then what depends on them, such as folders, local storage and update settings.
 * HostRuntime owns the services, and NativeHost gets plain pointers to them. The tables are built
 * on a separate thread, but the constructor waits for it, so nothing here runs in parallel with
 * the caller.
 */
#include "src/host_runtime.h"

#include "data/host/chooser_folders.h"
#include "data/store/migrations.h"
#include "src/credential_store.h"
#include "src/desktop_opener.h"
#include "src/native_host.h"
#include "src/process_control.h"
#include "src/save_dialog.h"
#include "src/sql_service.h"
#include "src/update_manifest.h"
#include "src/updater.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <exception>
#include <stdexcept>

namespace kelvora {

namespace {
constexpr uint kTablesStackBytes = 8u * 1024u * 1024u;
}  // namespace

StartupTables buildStartupTables() {
  StartupTables tables;
  std::exception_ptr failure;
  // The lambda writes to this function's locals by reference, which works because wait() below
  // comes before they are used.
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      tables.config = buildAppConfig();
      tables.capability = mainCapability();
    } catch (...) {
      // An exception leaving the thread's function would end the program, so it is carried over
      // and thrown again in the calling thread.
      failure = std::current_exception();
    }
  }));
  // The stack size counts only when set before start.
  thread->setStackSize(kTablesStackBytes);
  thread->start();
  // wait() also returns true for a thread that never started; isFinished() tells that case apart.
  if (!thread->wait() || !thread->isFinished()) {
    throw std::runtime_error("the configuration thread did not finish");
  }
  // Comes before the check for empty tables, so the real cause is reported and not the general
  // message.
  if (failure) std::rethrow_exception(failure);
  if (tables.config.productName.isEmpty() || tables.capability.groups.isEmpty()) {
    throw std::runtime_error("the configuration thread could not run");
  }
  return tables;
}

HostRuntime::HostRuntime(Options options) {
  // 1. The database's migrations, version 1 then 2.
  const MigrationList migrations = databaseMigrations();

  // 2. The services in their order: updates, restart, files (the host writes them itself),
  //    dialogs (the save dialog once the local storage that remembers its folders is open), the
  //    database with its migrations, the opener, then the credential store.
  m_updater = std::make_unique<Updater>();
  m_process = std::make_unique<SystemProcessControl>();
  m_sql = std::make_unique<SqlService>();
  m_sql->registerDatabase(QString::fromLatin1(kDatabaseId), migrations);
  m_opener = std::make_unique<SystemOpener>();
  auto credentials = std::make_unique<KeychainCredentialStore>(options.credentialService);

  // 3. The configuration and permission tables, once.
  m_tables = buildStartupTables();
  m_folders = options.folders ? *options.folders : appFoldersFor(m_tables.config.identifier);
  m_localStorage = std::make_unique<FileKeyValueStorage>(
      m_folders.config + QLatin1Char('/') + QString::fromLatin1(kLocalStorageFileName));
  m_chooserFolders = std::make_unique<ChooserFolders>(*m_localStorage);
  m_saveDialog = std::make_unique<NativeSaveDialog>(*m_chooserFolders, options.dialogParent);
  // The database was registered before the folders were known, so its folder follows here.
  m_sql->setFolder(m_folders.config);
  // setService belongs to the keychain class and not to the CredentialStore interface, so the
  // concrete pointer is kept until this is done.
  if (options.credentialService.isEmpty()) credentials->setService(m_tables.config.identifier);
  m_credentials = std::move(credentials);

  const InstallLayout layout =
      options.install ? *options.install
                      : installLayoutFor(QCoreApplication::applicationFilePath());
  // Outside an install tree (a build folder) a restart starts the running file itself.
  if (QFileInfo(layout.launcher).isExecutable()) m_process->setProgram(layout.launcher);
  UpdaterSettings updates;
  updates.currentVersion = m_tables.config.version;
  // An option that is set wins even when its list is empty; only an unset one falls back to the
  // compiled-in endpoints.
  updates.endpoints = options.updateEndpoints.value_or(m_tables.config.updater.endpoints);
  updates.pubkey = options.updatePubkey.value_or(m_tables.config.updater.pubkey);
  updates.platform = currentPlatform();
  updates.layout = layout;
  m_updater->configure(std::move(updates));

  HostServices services;
  services.sql = m_sql.get();
  services.saveDialog = m_saveDialog.get();
  services.opener = m_opener.get();
  services.process = m_process.get();
  services.credentials = m_credentials.get();
  services.updater = m_updater.get();
  // m_host is the last member declared and so the first destroyed, which keeps the services alive
  // as long as the host that points to them.
  m_host = std::make_unique<NativeHost>(PermissionGuard(m_tables.capability, m_folders),
                                        m_tables.config.version, services);
}

// Defined here because the header only forward-declares the service classes, and unique_ptr needs
// the complete types to delete them.
HostRuntime::~HostRuntime() = default;

}  // namespace kelvora
