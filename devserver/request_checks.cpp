#include "devserver/request_checks.h"

#include <string_view>
#include <vector>

namespace kelvora::test {
namespace {

class ShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool isLoopbackHost(std::string_view host, int port) {
  std::string_view name = host;
  if (const auto colon = host.rfind(':');
      colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    if (host.substr(colon + 1) != std::to_string(port)) return false;
    name = host.substr(0, colon);
  }
  return name == "127.0.0.1" || equalsNoCase(name, "localhost") || name == "[::1]";
}

std::string_view mediaType(std::string_view contentType) {
  contentType = contentType.substr(0, contentType.find(';'));
  while (!contentType.empty() && contentType.back() == ' ') contentType.remove_suffix(1);
  return contentType;
}

}  // namespace

std::optional<RequestRefusal> refuseForeignRequest(const HttpRequest& request, int port) {
  if (!isLoopbackHost(request.header("Host"), port))
    return RequestRefusal{421, "This server answers only to 127.0.0.1 and localhost."};
  if (!request.body.empty() &&
      !equalsNoCase(mediaType(request.header("Content-Type")), "application/json"))
    return RequestRefusal{415, "Send the body as application/json."};
  return std::nullopt;
}

RequestJson readRequestJson(const std::string& body) {
  RequestJson result;
  if (body.empty()) return result;
  // Members counted per open object or list, innermost last.
  std::vector<std::size_t> members;
  auto guard = [&members](int, Json::parse_event_t event, Json&) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        if (members.size() >= static_cast<std::size_t>(kMaxRequestDepth))
          throw ShapeError("The request nests too deeply.");
        members.push_back(0);
        break;
      case Json::parse_event_t::key:
        if (!members.empty() && ++members.back() > kMaxObjectMembers)
          throw ShapeError("The request has an object with too many members.");
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!members.empty()) members.pop_back();
        break;
      case Json::parse_event_t::value:
        break;
    }
    return true;
  };
  try {
    result.value = Json::parse(body.begin(), body.end(), guard);
  } catch (const ShapeError& error) {
    result.error = error.what();
  } catch (const Json::exception&) {
    result.error = "The request body is not valid JSON.";
  }
  return result;
}

}  // namespace kelvora::test
