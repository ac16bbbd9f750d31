// JSON at the edges: a strict reader and a writer whose text matches the browser's JSON.stringify.
#pragma once

#include <nlohmann/json.hpp>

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

// Reads JSON text. A leading UTF-8 byte-order mark is skipped. Throws JsonError for text that is
// not JSON, holds invalid UTF-8 or nests deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);

// JSON.stringify(value): compact, keys in their stored order.
std::string toJsonText(const Json& value);

// JSON.stringify(value, null, indent): indent spaces per level, [] and {} when empty.
std::string toJsonText(const Json& value, int indent);

// A number as the browser writes it: shortest round-trip digits, 1e+21, 1e-7, -0 as 0,
// and null for NaN and infinities (what JSON.stringify gives them).
std::string formatJsNumber(double value);

}  // namespace kelvora
