/*
 * Accepts connections on the loopback address and carries each through one request. The accept
 * thread takes a slot in m_slots for a new connection and starts a detached thread on serve(),
 * which runs readRequest(), the handler and writeResponse(), then releases the slot. Connections
 * that get no slot go through refuseBusy() into m_closing, which the accept loop polls beside the
 * listening socket. Serving threads use the listener's members, so destruction first ends
 * accepting and then waits for the slot table to empty.
 */
#include "devserver/http_listener.h"

#include "devserver/http_message.h"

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
#include <stdexcept>
#include <system_error>

namespace kelvora::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 16u * 1024u;
// After the answer, what the client still sends is read and dropped for a moment, so that closing
// with unread bytes does not reset the connection before the client has read the answer.
constexpr std::size_t kMaxDrain = 1024u * 1024u;
constexpr std::chrono::milliseconds kDrainTime{500};
// Refused connections waiting for their client to close; beyond this the oldest is closed.
constexpr std::size_t kMaxClosing = 256;

// The time left in the form poll() takes: never negative, since a negative timeout would wait
// forever, and at most 60,000, so it fits an int. A wait can therefore end before the deadline.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
}

// Closed stands for a failed poll() or recv() as well as for the client's end of stream.
enum class Received { Data, Closed, TimedOut };

// Appends what arrives next (at most `most` bytes), waiting no later than the deadline.
Received receiveSome(int fd, std::string& buffer, std::size_t most, Clock::time_point deadline) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int waited = ::poll(&ready, 1, remainingMs(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) return Received::Closed;
    // Zero from poll() does not prove that the deadline has passed, because remainingMs() caps the
    // wait and drops fractions of a millisecond; the clock decides.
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

// False may come after part of the data has gone out, so the stream cannot be used for another
// answer afterwards.
bool sendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    pollfd ready{fd, POLLOUT, 0};
    const int waited = ::poll(&ready, 1, remainingMs(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) return false;
    // MSG_NOSIGNAL turns a client that has left into an error here; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Without the body, as for HEAD, the head still announces the body's length. A chunked body goes
// out in pieces of up to 16,384 bytes, each behind its size in hex: 40,000 bytes become chunks of
// 4000, 4000 and 1c40. The zero-size chunk ends the body, and is all that an empty one sends.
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

// Texts of different length are unequal, as std::equal is given both ends. The characters are
// taken as unsigned because std::tolower is undefined for negative values other than EOF.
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

// Pairs are split before decoding, so an escaped "&" or "=" stays part of its name or value. In
// "a=1&b=x+y", "b" gives "x y"; a bare "b" gives the same empty text as a missing one.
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
    // Kept before close(), which may overwrite errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error(port == 0 ? "cannot listen on a free port of 127.0.0.1: " + reason
                                       : "cannot listen on 127.0.0.1:" + std::to_string(port) +
                                             ": " + reason + " (is another server using it?)");
  }
  // getsockname() has replaced the requested port with the real one, which matters when port 0 was
  // asked for.
  bound = ntohs(address.sin_port);
  return fd;
}

HttpListener::HttpListener(int port, HttpLimits limits, Handler handler, Admit admit,
                           AccessLog accessLog)
    : m_limits(limits),
      m_handler(std::move(handler)),
      m_admit(std::move(admit)),
      m_accessLog(std::move(accessLog)),
      m_slots(limits.maxConnections, limits.maxConnectionsPerAddress) {
  m_socket = listenOnLoopback(port, m_port);
  // Started last: the loop uses m_socket, the slots and the callbacks from its first round.
  m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpListener::~HttpListener() {
  // Accepting must end first, or a new connection could take a slot after the others were cut. The
  // serving threads are detached, so the emptied slot table is the only sign that they are done
  // with the members.
  stop();
  m_slots.cutAllAndWait();
}

void HttpListener::stop() {
  // Only the first call does the work, so the destructor may follow an explicit stop().
  if (m_stopping.exchange(true)) return;
  // Takes the socket out of the listening state at once; the loop closes it.
  ::shutdown(m_socket, SHUT_RDWR);
  if (m_acceptThread.joinable()) m_acceptThread.join();
}

void HttpListener::acceptLoop() {
  std::vector<pollfd> ready;
  while (!m_stopping) {
    // Entry 0 is the listening socket and entry i belongs to m_closing[i - 1]; the list must not
    // change between here and the loop below. The shorter wait of 20 ms lets refused connections
    // be closed soon after their time is up.
    ready.assign(1, pollfd{m_socket, POLLIN, 0});
    for (const Closing& closing : m_closing) ready.push_back({closing.fd, POLLIN, 0});
    if (::poll(ready.data(), ready.size(), m_closing.empty() ? 100 : 20) < 0) continue;
    // From the back, so that the entries before an erased one keep their places.
    const auto now = Clock::now();
    for (std::size_t i = ready.size() - 1; i >= 1; --i) {
      Closing& closing = m_closing[i - 1];
      bool done = now >= closing.until;
      if (!done && ready[i].revents != 0) {
        char dropped[kChunk];
        const ssize_t n = ::recv(closing.fd, dropped, sizeof dropped, MSG_DONTWAIT);
        // Done when the client has closed or the connection failed; bytes that arrive are dropped
        // and the wait goes on.
        done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
      }
      if (done) {
        ::close(closing.fd);
        m_closing.erase(m_closing.begin() + static_cast<std::ptrdiff_t>(i - 1));
      }
    }
    if ((ready[0].revents & POLLIN) == 0) continue;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int connection =
        ::accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // A connection refused here holds no slot, so it must be closed through m_closing and not
    // through release().
    if (m_stopping || !m_slots.take(connection, ntohl(peer.sin_addr.s_addr))) {
      refuseBusy(connection);
      continue;
    }
    // When no thread can be started, release() closes the connection unanswered and frees the
    // slot, and the loop goes on accepting.
    try {
      std::thread([this, connection] { serve(connection); }).detach();
    } catch (const std::system_error&) {
      m_slots.release(connection);
    }
  }
  for (const Closing& closing : m_closing) ::close(closing.fd);
  m_closing.clear();
  ::close(m_socket);
}

// Runs on the accept thread, where waiting holds up new connections; hence the short write
// deadline, and the drain left to acceptLoop().
void HttpListener::refuseBusy(int connection) {
  HttpResponse busy = refusalResponse({503, "The server is busy; try again."});
  busy.headers.emplace_back("Retry-After", "1");
  writeResponse(connection, busy, true, Clock::now() + std::chrono::milliseconds(100));
  // Closed only once the client has read the answer and closed its side (or after a moment):
  // closing over the unread request would reset the connection and lose the answer.
  ::shutdown(connection, SHUT_WR);
  if (m_closing.size() >= kMaxClosing) {
    ::close(m_closing.front().fd);
    m_closing.erase(m_closing.begin());
  }
  m_closing.push_back({connection, Clock::now() + kDrainTime});
}

// Checks run from cheap to costly: head syntax, announced length, Expect, then m_admit, and only
// then is the rest of the body awaited. A refusal leaves whatever was parsed in `request`, which
// serve() uses for the log.
HttpListener::Read HttpListener::readRequest(int connection, HttpRequest& request,
                                             HttpResponse& refusal) {
  const auto refuse = [&refusal](const Refusal& why) {
    refusal = refusalResponse(why);
    return Read::Refused;
  };
  auto lastHeard = Clock::now();
  // Appends what arrives next, waiting no later than the deadline nor longer than the client may
  // stay silent.
  const auto receive = [&](std::string& into, std::size_t most, Clock::time_point deadline) {
    // The earlier limit wins. With the default limits, a client last heard 4 s after the start
    // times out at 9 s; one last heard at 8 s is stopped by the header deadline at 10 s.
    const Received got =
        receiveSome(connection, into, most, std::min(deadline, lastHeard + m_limits.idleTimeout));
    if (got == Received::Data) {
      lastHeard = Clock::now();
      m_slots.heard(connection);
    }
    return got;
  };

  // The request line and headers, within one deadline however they trickle in.
  std::string buffer;
  std::size_t headEnd = std::string::npos;
  const auto headDeadline = lastHeard + m_limits.headerTimeout;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() >= m_limits.maxHead) return refuse({431, "The request head is too large."});
    // The 4 extra bytes leave room for the blank line that ends the head. The count is never zero
    // here, which recv() would answer like a closed connection.
    const Received got = receive(buffer, m_limits.maxHead + 4 - buffer.size(), headDeadline);
    if (got == Received::Data) continue;
    if (got == Received::TimedOut && !buffer.empty())
      return refuse({408, "The request came too slowly."});
    return Read::Gone;  // closed, or silent from the start: not worth an answer
  }

  std::size_t length = 0;
  if (auto why = parseHead(std::string_view(buffer).substr(0, headEnd), m_limits, request))
    return refuse(*why);
  if (auto why = bodyLength(request, m_limits, length)) return refuse(*why);
  const std::string expect = request.header("Expect");
  if (!expect.empty() && !equalsNoCase(expect, "100-continue"))
    return refuse({417, "Only Expect: 100-continue is understood."});
  if (m_admit) {
    if (auto answer = m_admit(request, length)) {
      refusal = std::move(*answer);
      return Read::Refused;
    }
  }

  // Body bytes may have arrived together with the head. Anything beyond the announced length is
  // dropped, as no second request is read.
  request.body = buffer.substr(headEnd + 4, length);
  buffer.clear();
  // A body of 1 MiB at the default 256 KiB per second adds 4,000 ms to bodyTimeout. A rate of zero
  // adds nothing, and is tested first to avoid dividing by it.
  const auto transfer = m_limits.minBodyRate == 0
                            ? std::chrono::milliseconds(0)
                            : std::chrono::milliseconds(length * 1000 / m_limits.minBodyRate);
  const auto bodyDeadline = Clock::now() + m_limits.bodyTimeout + transfer;
  // The client is told to go on only after admission, and only if part of the body is still to
  // come.
  if (request.body.size() < length && !expect.empty() &&
      !sendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n", bodyDeadline))
    return Read::Gone;
  while (request.body.size() < length) {
    const Received got = receive(request.body, length - request.body.size(), bodyDeadline);
    if (got == Received::Data) continue;
    if (got == Received::TimedOut) return refuse({408, "The request body came too slowly."});
    return Read::Gone;
  }
  return Read::Complete;
}

void HttpListener::serve(int connection) {
  const int yes = 1;
  // Answers go out at once instead of waiting on the client's delayed acknowledgement.
  ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  HttpRequest request;
  HttpResponse response;
  const Read read = readRequest(connection, request, response);
  if (read == Read::Complete) {
    // Set before the handler runs, so that take() cannot choose this connection to make room.
    m_slots.setPhase(connection, ConnectionSlots::Phase::Answering);
    try {
      response = m_handler(request);
    } catch (...) {
      response = refusalResponse({500, "The server failed."});
    }
  }
  if (read != Read::Gone) {
    const auto writeDeadline = Clock::now() + m_limits.writeTimeout;
    writeResponse(connection, response, request.method != "HEAD", writeDeadline);
    // The method is empty when the request line was never parsed, and such requests are not
    // logged.
    if (m_accessLog && !request.method.empty())
      m_accessLog(request.method + " " + request.path + " " + std::to_string(response.status));
    m_slots.setPhase(connection, ConnectionSlots::Phase::Lingering);
    ::shutdown(connection, SHUT_WR);
    // The drain ends when the client closes, at the deadline, or once 1 MiB has been dropped.
    std::string dropped;
    std::size_t drained = 0;
    const auto drainDeadline = Clock::now() + kDrainTime;
    while (drained < kMaxDrain &&
           receiveSome(connection, dropped, kChunk, drainDeadline) == Received::Data) {
      drained += dropped.size();
      dropped.clear();
    }
  }
  // Every outcome of the read ends here; release() also closes the socket, so nothing may use the
  // descriptor afterwards.
  m_slots.release(connection);
}

}  // namespace kelvora::test
