// The HTTP/1.1 text of the reference server's listener: reading a request's line and headers,
// deciding how long its body is, and writing an answer's head.
#pragma once

#include "devserver/http_listener.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::test {

// A request refused before it reaches the handler.
struct Refusal {
  int status;
  const char* message;
};

const char* reasonPhrase(int status);

// %XX escapes decoded; a broken escape stays as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// The request line and headers (without the blank line that ends them) into the request.
std::optional<Refusal> parseHead(std::string_view head, const HttpLimits& limits,
                                 HttpRequest& request);

// How long the body is; refuses bodies this server does not read.
std::optional<Refusal> bodyLength(const HttpRequest& request, const HttpLimits& limits,
                                  std::size_t& length);

// {"ok":false,"error":message} answered with the refusal's status.
HttpResponse refusalResponse(const Refusal& refusal);

// The status line and headers, with the blank line after them.
std::string responseHead(const HttpResponse& response, std::size_t length);

}  // namespace kelvora::test
