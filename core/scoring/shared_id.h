// An id that a result names (an angler's, a team's), or none. Every day of a field names the
// same few hundred ids in thousands of slots, so copies share one immutable string rather than
// each allocating its own; it reads and compares like an optional string.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvora {

class SharedId {
 public:
  SharedId() = default;
  SharedId(std::nullopt_t) {}  // NOLINT: reads like the optional it stands for
  explicit SharedId(std::string id);
  // Shares a string that someone else made, such as one of a block of ids made together.
  explicit SharedId(std::shared_ptr<const std::string> id) : m_id(std::move(id)) {}

  SharedId& operator=(std::nullopt_t) {
    m_id.reset();
    return *this;
  }
  SharedId& operator=(std::string id);
  SharedId& operator=(const std::optional<std::string>& id);

  bool has_value() const { return m_id != nullptr; }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return *m_id; }
  const std::string* operator->() const { return m_id.get(); }
  // Throws std::bad_optional_access when there is none.
  const std::string& value() const;
  std::string value_or(std::string_view fallback) const {
    return m_id ? *m_id : std::string(fallback);
  }

  // Equal ids are equal whether they share their text or not.
  friend bool operator==(const SharedId& a, const SharedId& b) {
    return a.m_id == b.m_id || (a.m_id && b.m_id && *a.m_id == *b.m_id);
  }
  friend bool operator==(const SharedId& a, std::nullopt_t) { return !a.m_id; }
  friend bool operator==(const SharedId& a, std::string_view b) { return a.m_id && *a.m_id == b; }
  friend bool operator==(const SharedId& a, const std::string& b) { return a.m_id && *a.m_id == b; }
  friend bool operator==(const SharedId& a, const char* b) { return a.m_id && *a.m_id == b; }
  friend bool operator==(const SharedId& a, const std::optional<std::string>& b) {
    return b ? a == *b : !a.m_id;
  }

 private:
  std::shared_ptr<const std::string> m_id;
};

}  // namespace kelvora
