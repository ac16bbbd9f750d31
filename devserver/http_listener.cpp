#include "devserver/http_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kelvora::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxTarget = 8192;
constexpr std::size_t kChunk = 16u * 1024u;
// After the answer, what the client still sends is read and dropped for a moment, so that closing
// with unread bytes does not reset the connection before the client has read the answer.
constexpr std::size_t kMaxDrain = 1024u * 1024u;
constexpr std::chrono::milliseconds kDrainTime{500};

// A request refused before it reaches the handler.
struct Refusal {
  int status;
  const char* message;
};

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
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
}

enum class Received { Data, Closed, TimedOut };

// Appends what arrives next (at most `most` bytes), waiting no later than the deadline.
Received receiveSome(int fd, std::string& buffer, std::size_t most, Clock::time_point deadline) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int waited = ::poll(&ready, 1, remainingMs(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) return Received::Closed;
    if (waited == 0) {
      if (Clock::now() >= deadline) return Received::TimedOut;
      continue;
    }
    char bytes[kChunk];
    const ssize_t n = ::recv(fd, bytes, std::min(most, sizeof bytes), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Received::Closed;
    buffer.append(bytes, static_cast<std::size_t>(n));
    return Received::Data;
  }
}

bool sendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    pollfd ready{fd, POLLOUT, 0};
    const int waited = ::poll(&ready, 1, remainingMs(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) return false;
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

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

// %XX escapes decoded; a broken escape stays as it is.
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

std::optional<std::size_t> parseLength(std::string_view text) {
  std::size_t value = 0;
  if (text.empty() || text.size() > 18) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The request line and headers (without the blank line that ends them) into the request.
std::optional<Refusal> parseHead(std::string_view head, const HttpLimits& limits,
                                 HttpRequest& request) {
  const Refusal malformed{400, "The request is not well-formed HTTP."};
  auto lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const auto firstSpace = line.find(' ');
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
    if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) return malformed;
    const std::string_view value = trim(field.substr(colon + 1));
    for (char c : value)
      if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f) return malformed;
    if (request.headers.size() >= limits.maxHeaders)
      return Refusal{431, "The request has too many headers."};
    request.headers.emplace_back(field.substr(0, colon), value);
  }
  return std::nullopt;
}

// How long the body is; refuses bodies this server does not read.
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
  length = announced.value_or(0);
  if (length > limits.maxBody) return Refusal{413, "The request body is too large."};
  return std::nullopt;
}

std::string refusalBody(const Refusal& refusal) {
  return std::string(R"({"ok":false,"error":")") + refusal.message + "\"}";
}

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

bool writeResponse(int fd, const HttpResponse& response, bool withBody,
                   Clock::time_point deadline) {
  if (!sendAll(fd, responseHead(response, response.body.size()), deadline)) return false;
  if (!withBody) return true;
  if (response.announceLength) return sendAll(fd, response.body, deadline);
  char size[20];
  for (std::size_t offset = 0; offset < response.body.size(); offset += kChunk) {
    const std::size_t length = std::min(kChunk, response.body.size() - offset);
    auto end = std::to_chars(size, size + sizeof size, length, 16).ptr;
    std::string chunk(size, end);
    chunk += "\r\n";
    chunk.append(response.body, offset, length);
    chunk += "\r\n";
    if (!sendAll(fd, chunk, deadline)) return false;
  }
  return sendAll(fd, "0\r\n\r\n", deadline);
}

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsNoCase(key, name)) return value;
  return {};
}

std::string HttpRequest::queryValue(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto equals = pair.find('=');
    if (percentDecode(pair.substr(0, equals), true) != name) continue;
    return equals == std::string_view::npos ? std::string()
                                            : percentDecode(pair.substr(equals + 1), true);
  }
  return {};
}

int listenOnLoopback(int port, int& bound) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error(port == 0 ? "cannot listen on a free port of 127.0.0.1: " + reason
                                       : "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                             ": " + reason + " (is another server using it?)");
  }
  bound = ntohs(address.sin_port);
  return fd;
}

HttpListener::HttpListener(int port, HttpLimits limits, Handler handler, AccessLog accessLog)
    : m_limits(limits), m_handler(std::move(handler)), m_accessLog(std::move(accessLog)) {
  m_socket = listenOnLoopback(port, m_port);
  m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpListener::~HttpListener() {
  stop();
  std::unique_lock lock(m_connectionsMutex);
  for (int connection : m_connections) ::shutdown(connection, SHUT_RDWR);
  m_connectionsDone.wait(lock, [this] { return m_connections.empty(); });
}

void HttpListener::stop() {
  if (m_stopping.exchange(true)) return;
  // Takes the socket out of the listening state at once; the loop closes it.
  ::shutdown(m_socket, SHUT_RDWR);
  if (m_acceptThread.joinable()) m_acceptThread.join();
}

void HttpListener::acceptLoop() {
  while (!m_stopping) {
    pollfd ready{m_socket, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard lock(m_connectionsMutex);
    if (m_stopping || m_connections.size() >= m_limits.maxConnections) {
      const Refusal busy{503, "The server is busy; try again."};
      HttpResponse response{busy.status, "application/json", refusalBody(busy), {}, true};
      writeResponse(connection, response, true, Clock::now() + std::chrono::milliseconds(100));
      ::close(connection);
      continue;
    }
    m_connections.insert(connection);
    try {
      std::thread([this, connection] { serve(connection); }).detach();
    } catch (const std::system_error&) {
      m_connections.erase(connection);
      ::close(connection);
    }
  }
  ::close(m_socket);
}

void HttpListener::serve(int connection) {
  const int yes = 1;
  // Answers go out at once instead of waiting on the client's delayed acknowledgement.
  ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  HttpRequest request;
  std::optional<Refusal> refusal;
  bool answer = true;  // false: the client is gone or too slow to be worth an answer

  // The request line and headers, within one deadline however they trickle in.
  std::string buffer;
  std::size_t headEnd = std::string::npos;
  const auto headDeadline = Clock::now() + m_limits.headerTimeout;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() >= m_limits.maxHead) {
      refusal = Refusal{431, "The request head is too large."};
      break;
    }
    const Received got =
        receiveSome(connection, buffer, m_limits.maxHead + 4 - buffer.size(), headDeadline);
    if (got == Received::TimedOut) refusal = Refusal{408, "The request came too slowly."};
    if (got != Received::Data) {
      answer = got == Received::TimedOut && !buffer.empty();
      break;
    }
  }

  std::size_t length = 0;
  if (!refusal && answer)
    refusal = parseHead(std::string_view(buffer).substr(0, headEnd), m_limits, request);
  if (!refusal && answer) refusal = bodyLength(request, m_limits, length);
  if (!refusal && answer) {
    const std::string expect = request.header("Expect");
    if (!expect.empty() && !equalsNoCase(expect, "100-continue"))
      refusal = Refusal{417, "Only Expect: 100-continue is understood."};
  }
  if (!refusal && answer) {
    request.body = buffer.substr(headEnd + 4, length);
    buffer.clear();
    const auto bodyDeadline = Clock::now() + m_limits.bodyTimeout;
    if (request.body.size() < length && !request.header("Expect").empty())
      answer = sendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n", bodyDeadline);
    while (answer && request.body.size() < length) {
      const Received got =
          receiveSome(connection, request.body, length - request.body.size(), bodyDeadline);
      if (got == Received::TimedOut) refusal = Refusal{408, "The request body came too slowly."};
      if (got != Received::Data) {
        answer = got == Received::TimedOut;
        break;
      }
    }
  }

  if (answer) {
    HttpResponse response;
    if (refusal) {
      response.status = refusal->status;
      response.body = refusalBody(*refusal);
    } else {
      try {
        response = m_handler(request);
      } catch (...) {
        const Refusal failed{500, "The server failed."};
        response = HttpResponse{failed.status, "application/json", refusalBody(failed), {}, true};
      }
    }
    const auto writeDeadline = Clock::now() + m_limits.writeTimeout;
    writeResponse(connection, response, request.method != "HEAD", writeDeadline);
    if (m_accessLog && !request.method.empty())
      m_accessLog(request.method + " " + request.path + " " + std::to_string(response.status));
    ::shutdown(connection, SHUT_WR);
    std::string dropped;
    std::size_t drained = 0;
    const auto drainDeadline = Clock::now() + kDrainTime;
    while (drained < kMaxDrain &&
           receiveSome(connection, dropped, kChunk, drainDeadline) == Received::Data) {
      drained += dropped.size();
      dropped.clear();
    }
  }
  finishConnection(connection);
}

void HttpListener::finishConnection(int connection) {
  std::lock_guard lock(m_connectionsMutex);
  ::close(connection);
  m_connections.erase(connection);
  m_connectionsDone.notify_all();
}

}  // namespace kelvora::test
