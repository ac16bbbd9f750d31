// kelvora-devserver: the reference web server as a program, so that Kelvora can be tried on one
// machine. It listens only on 127.0.0.1 and keeps its data in one SQLite file. It is a local
// stand-in for the makers' web server, not a server to expose.
#include "devserver/reference_server.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using kelvora::test::ReferenceServer;
using kelvora::test::ReferenceServerOptions;
using kelvora::test::Role;

// The password is taken from the environment variable named here, and the default applies when
// that is unset or empty.
struct DemoAccount {
  const char* username;
  const char* name;
  Role role;
  const char* passwordVariable;
  const char* defaultPassword;
};

constexpr DemoAccount kDemoAccounts[] = {
    {"admin", "Demo Admin", Role::Admin, "KELVORA_DEV_ADMIN_PASSWORD", "demo-admin"},
    {"scorer", "Demo Scorer", Role::Scorer, "KELVORA_DEV_SCORER_PASSWORD", "demo-scorer"},
    {"viewer", "Demo Viewer", Role::Viewer, "KELVORA_DEV_VIEWER_PASSWORD", "demo-viewer"},
};

const char* kUsage =
    "usage: kelvora-devserver --data FILE [--port N]\n"
    "  Serves Kelvora's account, sync, publish and update requests on 127.0.0.1 (port 8765,\n"
    "  0 for any free one), keeping its data in the SQLite file FILE. The JSON data file of\n"
    "  earlier versions beside it (FILE with the extension .json) is moved into it once and\n"
    "  renamed to .json.imported; naming that .json file as FILE uses FILE with .sqlite instead.\n"
    "  Demo accounts admin, scorer and viewer get their passwords from\n"
    "  KELVORA_DEV_ADMIN_PASSWORD, KELVORA_DEV_SCORER_PASSWORD and KELVORA_DEV_VIEWER_PASSWORD\n"
    "  (else demo-admin, demo-scorer, demo-viewer) at every start; KELVORA_DEV_UPLOAD_TOKEN,\n"
    "  when set, is an upload token of the admin.\n";

// Digits only, so signs and spaces are refused. The limit of five characters keeps the sum at
// 99999 or less, which cannot overflow an int; 70000 gets through the loop and is refused by the
// range check. 0 is valid and asks for any free port.
std::optional<int> parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

// A variable set to empty text counts as unset, so an account never gets an empty password this
// way.
std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

// Exits with 0 after the help text or a stop signal, 1 when the server cannot be set up, and 2 for
// wrong arguments.
int main(int argc, char** argv) {
  ReferenceServerOptions options;
  options.port = 8765;
  options.hashStrength = kelvora::test::HashStrength::Interactive;
  options.keepRequestLog = false;
  options.accessLog = [](const std::string& line) { std::cout << line << std::endl; };

  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // An option in last place has no value to take, so it falls through to the refusal below.
    if ((argument == "--data" || argument == "--port") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (argument == "--data") {
        options.dataFile = value;
      } else if (auto port = parsePort(value)) {
        options.port = *port;
      } else {
        std::cerr << "kelvora-devserver: not a port number: " << value << "\n";
        return 2;
      }
      continue;
    }
    std::cerr << "kelvora-devserver: unknown argument " << argument << "\n" << kUsage;
    return 2;
  }
  // Reached both without --data and with an empty value for it.
  if (options.dataFile.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::filesystem::path database(options.dataFile);
  // Both paths come from one name: cup.json and cup.sqlite each give cup.sqlite as the database
  // and cup.json as the file to import. The database must not keep the .json name, or the two
  // paths would be the same file.
  if (database.extension() == ".json") database.replace_extension(".sqlite");
  options.dataFile = database.string();
  options.jsonDataFile = std::filesystem::path(database).replace_extension(".json").string();

  // Signals are taken by sigwait below; block them before the server's threads exist.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask. A thread started with the signals unblocked could receive one
  // and end the process by the default action, without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    const auto folder = std::filesystem::path(options.dataFile).parent_path();
    // A bare file name has no folder to create, and an empty path is not passed on.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    ReferenceServer server(options);
    for (const DemoAccount& account : kDemoAccounts) {
      const std::string password = environment(account.passwordVariable, account.defaultPassword);
      // An existing account gets its role and password set again at each start, so a changed
      // variable takes effect, but its display name is left alone.
      if (server.hasUser(account.username)) {
        server.setRole(account.username, account.role);
        server.setPassword(account.username, password);
      } else {
        server.addUser(account.username, password, account.name, account.role);
      }
    }
    // Comes after the accounts because the token belongs to admin, which must exist by then.
    if (const std::string token = environment("KELVORA_DEV_UPLOAD_TOKEN", ""); !token.empty())
      server.addUploadToken(token, "admin");

    std::cout << "Kelvora development server on " << server.baseUrl() << " (data in "
              << options.dataFile << "); a local stand-in, not a server to expose." << std::endl;
    int signal = 0;
    // The main thread sleeps here while the server works. Leaving the try block afterwards
    // destroys the server before the program returns.
    sigwait(&stopSignals, &signal);
    std::cout << "Stopping." << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "kelvora-devserver: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
