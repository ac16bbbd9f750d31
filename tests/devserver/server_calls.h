// Calls to a reference server on 127.0.0.1 as its tests make them: through cpp-httplib's client,
// or as raw bytes on a socket where a test must say exactly what is sent.
#pragma once

#include "core/model/json.h"

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvora::test {

struct Answer {
  int status = -1;  // -1: no answer (connection failed)
  Json body;
  std::string text;
  httplib::Headers headers;
};

Answer call(const std::string& baseUrl, const std::string& method, const std::string& path,
            const std::string& body = {}, httplib::Headers headers = {});

// The body of a login as the program sends it.
std::string loginBody(const std::string& username, const std::string& password);
Json change(const std::string& key, const Json& value);
Json syncBody(const std::string& id, std::int64_t since, Json changes = Json::array());
Json meta(const std::string& name, const std::string& dates);
// A rule set the program can read, as the value of `rules`.
Json ruleSet();
// The answer's items as key -> value, in their order.
Json itemMap(const Json& answer);

// A new empty folder in the system's temporary folder, named after the prefix and the running
// test; the caller removes it.
std::filesystem::path freshTestFolder(const std::string& prefix);

// A connected socket to 127.0.0.1:port whose reads give up after 10 s; -1 when it fails. `from`
// names another loopback address (127.0.0.2) to connect from, as a second client would.
int connectTo(int port, const char* from = nullptr);
// Sends all of the text; false when the connection fails.
bool sendText(int fd, const std::string& text);
// The status of the answer read from the socket until the server closes it; -1 for none.
int readStatus(int fd);
// Sends the request on a new connection and gives the answer's status.
int rawStatus(int port, const std::string& request);

}  // namespace kelvora::test
