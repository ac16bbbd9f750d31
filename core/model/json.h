// JSON at the edges: a strict reader and a writer whose text matches the browser's JSON.stringify.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvora {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting the reader accepts; deeper text is refused rather than risking the stack.
inline constexpr int kMaxJsonDepth = 512;

// How far a text may go before the reader refuses it.
struct JsonLimits {
  int maxDepth = kMaxJsonDepth;  // lists and objects open at once
  std::size_t maxObjectMembers = std::numeric_limits<std::size_t>::max();  // keys of one object
};

// Text that is JSON but goes beyond the reader's limits.
class JsonLimitError : public JsonError {
 public:
  enum class Kind { Depth, ObjectMembers };
  explicit JsonLimitError(Kind kind);
  Kind kind() const { return m_kind; }

 private:
  Kind m_kind;
};

// Reads JSON text in time linear in its length, however wide its objects or long its lists. A
// leading UTF-8 byte-order mark is skipped; a key given twice keeps its first place and its last
// value; a whole number beyond 2^53 is read as the nearest double, as toJsonText writes it. Throws
// JsonLimitError for text beyond the limits and JsonError for text that is not JSON or holds
// invalid UTF-8.
Json parseJson(std::string_view text, const JsonLimits& limits = {});

// JSON.stringify(value): compact, keys in their stored order.
std::string toJsonText(const Json& value);

// JSON.stringify(value, null, indent): indent spaces per level, [] and {} when empty.
std::string toJsonText(const Json& value, int indent);

// A number as the browser writes it: shortest round-trip digits, 1e+21, 1e-7, -0 as 0,
// and null for NaN and infinities (what JSON.stringify gives them).
std::string formatJsNumber(double value);

}  // namespace kelvora
