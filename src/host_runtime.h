// Start-up of the host: the services in their order, the configuration and permission tables
// built once, and the host the application is wired to.
#pragma once

#include "data/host/key_value_storage.h"
#include "src/app_config.h"
#include "src/app_folders.h"
#include "src/main_capability.h"
#include "src/package_install.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

class ChooserFolders;
class CredentialStore;
class NativeHost;
class SaveDialog;
class SqlService;
class SystemOpener;
class SystemProcessControl;
class Updater;

struct StartupTables {
  AppConfig config;
  Capability capability;
};

// Builds the tables on a thread of their own with an 8 MiB stack and waits for it; throws
// std::runtime_error when the thread cannot run or the building fails.
StartupTables buildStartupTables();

// The file in the configuration folder that holds the application's local storage.
inline constexpr char kLocalStorageFileName[] = "local-storage.json";

class HostRuntime {
 public:
  struct Options {
    // The application folders; by default the user's standard locations.
    std::optional<AppFolders> folders;
    // Keys the credential store's entries; by default the application's identifier.
    QString credentialService;
    // The window the save dialog belongs to.
    std::function<QWidget*()> dialogParent;
    // The update endpoints and the key packages must be signed with; by default the compiled-in
    // ones.
    std::optional<QStringList> updateEndpoints{};
    std::optional<QString> updatePubkey{};
    // The install tree updates go into and the launcher a restart starts; by default the tree
    // the running program lies in.
    std::optional<InstallLayout> install{};
  };

  // Registers the services in their order, the updater first and the database with its
  // migrations recorded but not run, then builds the tables and the host.
  explicit HostRuntime(Options options);
  ~HostRuntime();
  HostRuntime(const HostRuntime&) = delete;
  HostRuntime& operator=(const HostRuntime&) = delete;

  const AppConfig& config() const { return m_tables.config; }
  const AppFolders& folders() const { return m_folders; }
  NativeHost& host() { return *m_host; }
  KeyValueStorage& localStorage() { return *m_localStorage; }
  // Where the choosers open, kept in the local storage; the save dialog uses it too.
  ChooserFolders& chooserFolders() { return *m_chooserFolders; }

 private:
  std::unique_ptr<Updater> m_updater;
  std::unique_ptr<SystemProcessControl> m_process;
  std::unique_ptr<FileKeyValueStorage> m_localStorage;
  std::unique_ptr<ChooserFolders> m_chooserFolders;  // in the local storage
  std::unique_ptr<SaveDialog> m_saveDialog;
  std::unique_ptr<SqlService> m_sql;
  std::unique_ptr<SystemOpener> m_opener;
  std::unique_ptr<CredentialStore> m_credentials;
  StartupTables m_tables;
  AppFolders m_folders;
  std::unique_ptr<NativeHost> m_host;
};

}  // namespace kelvora
