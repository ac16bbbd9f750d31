/*
 * Turns the text of a request head into an HttpRequest and builds the head and the refusals of the
 * answers. The listener calls parseHead() first and bodyLength() on the headers it collected; each
 * gives a Refusal to send back, or nothing when the request may go on. refusalResponse() makes an
 * answer of a Refusal, and responseHead() writes the status line and headers of any answer.
 * Nothing here touches a socket or keeps state between calls.
 */
#include "devserver/http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kelvora::test {
namespace {

constexpr std::size_t kMaxTarget = 8192;

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Used for methods and header names. Spaces and colons are not token characters, so "Host : x" and
// a header line that begins with a space are both refused.
bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only: a sign, a space or trailing text such as "12a" gives nothing. Eighteen digits
// always fit 64 bits, and from_chars reports an overflow where std::size_t is smaller.
std::optional<std::size_t> parseLength(std::string_view text) {
  std::size_t value = 0;
  if (text.empty() || text.size() > 18) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

const char* reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 421:
      return "Misdirected Request";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 507:
      return "Insufficient Storage";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    // A status without a phrase still gets a well-formed status line, such as "204 Status".
    default:
      return "Status";
  }
}

// Decodes once: "%2541" becomes "%41". A "%" without two hex digits after it is kept as it stands,
// so "100%" stays "100%". Decoded bytes are stored directly, so "%2B" gives a plus sign even where
// a plain "+" becomes a space.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

// `head` comes without its closing blank line, so the last line has no line break after it.
// `request` is filled along the way, and on a refusal it keeps what was read up to then.
std::optional<Refusal> parseHead(std::string_view head, const HttpLimits& limits,
                                 HttpRequest& request) {
  const Refusal malformed{400, "The request is not well-formed HTTP."};
  auto lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const auto firstSpace = line.find(' ');
  // If there was no first space, npos + 1 wraps to 0 and this search finds nothing either. A third
  // space ends up in the version, which then matches neither accepted text.
  const auto secondSpace = line.find(' ', firstSpace + 1);
  if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
    return malformed;
  const std::string_view method = line.substr(0, firstSpace);
  const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const std::string_view version = line.substr(secondSpace + 1);
  if (!isToken(method) || (version != "HTTP/1.1" && version != "HTTP/1.0")) return malformed;
  if (target.empty() || target.front() != '/' || target.size() > kMaxTarget) return malformed;
  for (char c : target)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return malformed;
  request.method = method;
  request.target = target;
  // Split before decoding, so an escaped "?" (%3F) stays in the path. The query is kept raw,
  // because queryValue() must find its separators before it decodes.
  const auto mark = target.find('?');
  request.path = percentDecode(target.substr(0, mark), false);
  if (mark != std::string_view::npos) request.query = target.substr(mark + 1);

  std::string_view rest =
      lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    lineEnd = rest.find("\r\n");
    const std::string_view field = rest.substr(0, lineEnd);
    rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);
    const auto colon = field.find(':');
    // An empty line has no colon and is refused too.
    if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) return malformed;
    const std::string_view value = trim(field.substr(colon + 1));
    for (char c : value)
      if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f) return malformed;
    // Tested before adding: with a limit of 100, the 101st header is refused.
    if (request.headers.size() >= limits.maxHeaders)
      return Refusal{431, "The request has too many headers."};
    request.headers.emplace_back(field.substr(0, colon), value);
  }
  // Two Host headers could name two servers; a proxy and this server might each take another.
  const auto hosts =
      std::count_if(request.headers.begin(), request.headers.end(),
                    [](const auto& header) { return equalsNoCase(header.first, "Host"); });
  if (hosts > 1) return Refusal{400, "The request has more than one Host header."};
  return std::nullopt;
}

// Decides how much body to read. Transfer-Encoding is refused whatever its value, since the
// listener finds the end of a body by its announced length alone. A repeated Content-Length is
// accepted if the numbers agree: "5" and "05" pass, "5" and "6" do not.
std::optional<Refusal> bodyLength(const HttpRequest& request, const HttpLimits& limits,
                                  std::size_t& length) {
  std::optional<std::size_t> announced;
  for (const auto& [name, value] : request.headers) {
    if (equalsNoCase(name, "Transfer-Encoding"))
      return Refusal{411, "Send the body with a Content-Length."};
    if (equalsNoCase(name, "Content-Encoding") && !equalsNoCase(value, "identity"))
      return Refusal{415, "Send the body without a content encoding."};
    if (equalsNoCase(name, "Content-Length")) {
      const auto parsed = parseLength(value);
      if (!parsed || (announced && *announced != *parsed))
        return Refusal{400, "The Content-Length is not valid."};
      announced = parsed;
    }
  }
  // No Content-Length means an empty body. A body of exactly maxBody bytes is still accepted.
  length = announced.value_or(0);
  if (length > limits.maxBody) return Refusal{413, "The request body is too large."};
  return std::nullopt;
}

// The message goes into the JSON text without escaping, so it must hold no quotes, backslashes or
// control characters.
HttpResponse refusalResponse(const Refusal& refusal) {
  HttpResponse response;
  response.status = refusal.status;
  response.body = std::string(R"({"ok":false,"error":")") + refusal.message + "\"}";
  return response;
}

// `length` is used only when the length is announced. The "chunked" line must agree with
// writeResponse(), which tests the same flag to choose how the body is sent. Names and values of
// extra headers are written as they are, so they must contain no line breaks.
std::string responseHead(const HttpResponse& response, std::size_t length) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  head += "Content-Type: " + response.contentType + "\r\n";
  if (response.announceLength)
    head += "Content-Length: " + std::to_string(length) + "\r\n";
  else
    head += "Transfer-Encoding: chunked\r\n";
  head += "Connection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace kelvora::test
