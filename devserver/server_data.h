// Everything the reference server knows, and how one HTTP request is answered from it.
#pragma once

#include "core/model/json.h"
#include "devserver/account_usage.h"
#include "devserver/accounts.h"
#include "devserver/competition_store.h"
#include "devserver/http_listener.h"
#include "devserver/publications.h"
#include "devserver/request_checks.h"
#include "devserver/server_database.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::test {

// A file under /updates/ (the manifest or a package), as a test sets it.
struct UpdateFile {
  std::string bytes;
  std::string contentType;
  bool announceLength = true;  // false: sent in chunks without Content-Length
};

struct ServerDataOptions {
  ServerDatabaseOptions database;
  std::string jsonDataFile;  // the data file of earlier versions, moved over once; may be empty
  HashStrength hashStrength = HashStrength::Fast;
  LoginLimits loginLimits;
  std::int64_t maxStoredPerAccount = 0;
};

struct ServerData {
  explicit ServerData(const ServerDataOptions& options);

  // The earlier versions' data file, read and checked before the database is opened, and moved
  // into it before anything reads from it.
  std::optional<Json> earlierData;
  ServerDatabase database;
  struct MovedOver {
    MovedOver(const ServerDataOptions& options, std::optional<Json>& data, ServerDatabase& db);
  } movedOver;
  AccountUsage usage;
  Accounts accounts;
  CompetitionStore competitions;
  Publications publications;
  // Update files are set by tests and not kept.
  std::map<std::string, std::shared_ptr<const UpdateFile>, std::less<>> updateFiles;
};

struct Reply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::shared_ptr<const UpdateFile> file;  // sent instead of body when set
};

// {"ok":false,"error":message} with the status.
Reply errorReply(int status, const std::string& message);

// Answers one request of the account and sync API, the publish API, a public page or an update
// file, with the server's lock held; `body` is the request's body as read before the lock was
// taken. Never throws for anything the request holds.
Reply routeRequest(ServerData& data, const HttpRequest& request, const RequestJson& body,
                   const RunUnlocked& unlocked);

}  // namespace kelvora::test
