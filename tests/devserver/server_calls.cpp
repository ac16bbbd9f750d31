/*
 * Makes HTTP calls to a test server and builds the JSON they carry. `call` goes through httplib
 * and gathers status, text, headers and parsed JSON in one `Answer`. Where a test sets the exact
 * bytes, `rawStatus` chains `connectTo`, `sendText` and `readStatus` on a plain socket, and a
 * failed step gives -1. A descriptor from `connectTo` belongs to the caller, who closes it.
 */
#include "server_calls.h"

#include "core/model/built_in_rule_sets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>

namespace kelvora::test {

Answer call(const std::string& baseUrl, const std::string& method, const std::string& path,
            const std::string& body, httplib::Headers headers) {
  httplib::Client client(baseUrl);
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(10));
  // Whatever is neither GET nor POST goes out as DELETE, and a GET drops the body.
  httplib::Result result = method == "GET" ? client.Get(path, headers)
                           : method == "POST"
                               ? client.Post(path, headers, body, "application/json")
                               : client.Delete(path, headers, body, "application/json");
  Answer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.text = result->body;
  answer.headers = result->headers;
  try {
    // A body that is no JSON, such as an HTML page, leaves `answer.body` at its default;
    // `answer.text` still holds it.
    answer.body = parseJson(result->body);
  } catch (const JsonError&) {
  }
  return answer;
}

std::string loginBody(const std::string& username, const std::string& password) {
  return toJsonText(Json{{"username", username}, {"password", password}, {"device", "Kelvora"}});
}

Json change(const std::string& key, const Json& value) {
  return Json{{"key", key}, {"value", value}, {"time", "2025-04-05T09:30:00.000Z"}};
}

Json syncBody(const std::string& id, std::int64_t since, Json changes) {
  return Json{{"competition", id}, {"since", since}, {"changes", std::move(changes)}};
}

Json meta(const std::string& name, const std::string& dates) {
  return Json{{"name", name},
              {"createdAt", "2025-04-01T08:00:00.000Z"},
              {"competition", {{"name", name}, {"dates", dates}}}};
}

Json ruleSet() { return builtInRuleSets().front().toJson(); }

Json itemMap(const Json& answer) {
  Json map = Json::object();
  // A key that occurs twice keeps its last value.
  for (const Json& item : answer.at("items"))
    map[item.at("key").get<std::string>()] = item.at("value");
  return map;
}

std::filesystem::path freshTestFolder(const std::string& prefix) {
  // The process number keeps test programs running side by side apart. The test name exists only
  // while a test runs, so call this from a test or its SetUp.
  const auto folder = std::filesystem::temp_directory_path() /
                      (prefix + "-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

int connectTo(int port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // The source port stays 0, so the system picks a free one and only the address is fixed.
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendText(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // `send` may take just part of the text, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

int readStatus(int fd) {
  std::string answer;
  char bytes[4096];
  // Ends when the server closes or a read times out, so a connection kept alive costs the full
  // timeout.
  for (ssize_t n; (n = ::recv(fd, bytes, sizeof bytes, 0)) > 0;)
    answer.append(bytes, static_cast<std::size_t>(n));
  // "HTTP/1.1 200 OK"
  if (answer.size() < 12 || answer.compare(0, 5, "HTTP/") != 0) return -1;
  // In "HTTP/1.1 200 OK" the characters 9 to 11 are "200"; without digits there, the status stays
  // -1.
  int status = -1;
  std::from_chars(answer.data() + 9, answer.data() + 12, status);
  return status;
}

int rawStatus(int port, const std::string& request) {
  const int fd = connectTo(port);
  if (fd < 0) return -1;
  const int status = sendText(fd, request) ? readStatus(fd) : -1;
  ::close(fd);
  return status;
}

}  // namespace kelvora::test
