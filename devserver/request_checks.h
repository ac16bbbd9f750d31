// What the reference server checks of a request before it touches any state: that it was meant
// for this server (a page in the user's browser can reach 127.0.0.1 too), that a body is JSON,
// and that the JSON stays within a shape the data file can always be read back with.
#pragma once

#include "core/model/json.h"
#include "devserver/http_listener.h"

#include <optional>
#include <string>

namespace kelvora::test {

// Far below the data file reader's limit, whatever the file wraps a stored value in.
inline constexpr int kMaxRequestDepth = 64;
// Wider objects are refused before the body is read as JSON: ordered objects find their keys one
// by one, so a single object with a huge number of members would take quadratic time.
inline constexpr std::size_t kMaxObjectMembers = 1000;

// A refusal (status and error text) for a request whose Host is not a loopback name with this
// server's port, or whose body (of `bodyLength` bytes) is not sent as application/json; nothing
// when it may proceed.
struct RequestRefusal {
  int status;
  std::string message;
};
std::optional<RequestRefusal> refuseForeignRequest(const HttpRequest& request, int port,
                                                   std::size_t bodyLength);

// The largest body read before the sender is known: a login's, with room to spare. Larger ones
// are read only from a live session or an upload token.
inline constexpr std::size_t kAnonymousBodyBytes = 16u * 1024u;

// The body read as JSON, or the reason it cannot be.
struct RequestJson {
  std::optional<Json> value;
  std::string error;  // set when there is a body that is not acceptable JSON
};
RequestJson readRequestJson(const std::string& body);

}  // namespace kelvora::test
