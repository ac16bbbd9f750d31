/*
 * Decides from the head whether a request may go on, and turns a body into JSON or an error text.
 * Neither step touches server state, so the caller can run both without its lock.
 */
#include "devserver/request_checks.h"

#include "core/model/json_shape.h"

#include <string_view>

namespace kelvora::test {
namespace {

// A colon counts as the port's only when no "]" follows it: "[::1]:8080" is split, "[::1]" is not.
// A host without a port passes.
bool isLoopbackHost(std::string_view host, int port) {
  std::string_view name = host;
  if (const auto colon = host.rfind(':');
      colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    if (host.substr(colon + 1) != std::to_string(port)) return false;
    name = host.substr(0, colon);
  }
  return name == "127.0.0.1" || equalsNoCase(name, "localhost") || name == "[::1]";
}

// "application/json; charset=utf-8" becomes "application/json".
std::string_view mediaType(std::string_view contentType) {
  contentType = contentType.substr(0, contentType.find(';'));
  while (!contentType.empty() && contentType.back() == ' ') contentType.remove_suffix(1);
  return contentType;
}

}  // namespace

std::optional<RequestRefusal> refuseForeignRequest(const HttpRequest& request, int port,
                                                   std::size_t bodyLength) {
  if (!isLoopbackHost(request.header("Host"), port))
    return RequestRefusal{421, "This server answers only to 127.0.0.1 and localhost."};
  // A request without a body needs no content type.
  if (bodyLength > 0 &&
      !equalsNoCase(mediaType(request.header("Content-Type")), "application/json"))
    return RequestRefusal{415, "Send the body as application/json."};
  return std::nullopt;
}

RequestJson readRequestJson(const std::string& body) {
  RequestJson result;
  // An empty body gives neither a value nor an error, so callers can tell it from bad JSON.
  if (body.empty()) return result;
  if (!withinShape(body, JsonShape{kMaxRequestDepth, kMaxObjectMembers})) {
    result.error = "The request nests too deeply or has an object with too many members.";
    return result;
  }
  try {
    result.value = parseJson(body);
  } catch (const JsonError&) {
    result.error = "The request body is not valid JSON.";
  }
  return result;
}

}  // namespace kelvora::test
