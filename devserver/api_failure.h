// A request the reference server refuses: the HTTP status and the text of its `error`.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvora::test {

class ApiFailure : public std::runtime_error {
 public:
  ApiFailure(int status, const std::string& message)
      : std::runtime_error(message), m_status(status) {}
  int status() const { return m_status; }

 private:
  int m_status;
};

// Now as ISO 8601 UTC with milliseconds, the form of every time stamp the server writes.
std::string isoTimestampNow();

}  // namespace kelvora::test
