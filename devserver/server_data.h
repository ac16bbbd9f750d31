// Everything the reference server knows, and how one HTTP request is answered from it.
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"
#include "devserver/competition_store.h"
#include "devserver/http_listener.h"
#include "devserver/publications.h"
#include "devserver/request_checks.h"

#include <map>
#include <memory>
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

struct ServerData {
  ServerData(HashStrength strength, LoginLimits limits) : accounts(strength, limits) {}

  Accounts accounts;
  CompetitionStore competitions;
  Publications publications;
  std::map<std::string, std::shared_ptr<const UpdateFile>, std::less<>> updateFiles;

  // The data file: accounts, competitions and published pages (update files are not kept).
  Json toJson() const;
  // Throws std::runtime_error naming what is wrong; on failure nothing is replaced.
  void loadJson(const Json& json);
};

struct Reply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::shared_ptr<const UpdateFile> file;  // sent instead of body when set
  bool changedData = false;                // the data file must be written
};

// {"ok":false,"error":message} with the status.
Reply errorReply(int status, const std::string& message);

// Answers one request of the account and sync API, the publish API, a public page or an update
// file, with the server's lock held; `body` is the request's body as read before the lock was
// taken. Never throws for anything the request holds.
Reply routeRequest(ServerData& data, const HttpRequest& request, const RequestJson& body,
                   const RunUnlocked& unlocked);

}  // namespace kelvora::test
