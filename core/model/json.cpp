#include "core/model/json.h"

#include "core/model/object_map.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace kelvora {

namespace {

// Whole numbers up to this size are exact in a double. Beyond it the writer and the reader both
// take a number as the browser does, as the nearest double.
constexpr std::int64_t kLargestExactWhole = std::int64_t{1} << 53;

void appendEscaped(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

template <typename Int>
void appendInteger(std::string& out, Int value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void write(std::string& out, const Json& value, int indent, int depth) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer: {
      auto v = value.get<std::int64_t>();
      if (v > kLargestExactWhole || v < -kLargestExactWhole) {
        out += formatJsNumber(static_cast<double>(v));
      } else {
        appendInteger(out, v);
      }
      return;
    }
    case Json::value_t::number_unsigned: {
      auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(kLargestExactWhole)) {
        out += formatJsNumber(static_cast<double>(v));
      } else {
        appendInteger(out, v);
      }
      return;
    }
    case Json::value_t::number_float:
      out += formatJsNumber(value.get<double>());
      return;
    case Json::value_t::string:
      appendEscaped(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::binary:
      out += "null";
      return;
    case Json::value_t::array:
    case Json::value_t::object:
      break;
  }

  const bool isArray = value.is_array();
  if (value.empty()) {
    out += isArray ? "[]" : "{}";
    return;
  }
  out += isArray ? '[' : '{';
  bool first = true;
  const auto newline = [&](int level) {
    if (indent <= 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ',';
    first = false;
    newline(depth + 1);
    if (!isArray) {
      appendEscaped(out, it.key());
      out += indent > 0 ? ": " : ":";
    }
    write(out, it.value(), indent, depth + 1);
  }
  newline(depth);
  out += isArray ? ']' : '}';
}

}  // namespace

std::string formatJsNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";

  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string sci(buffer, result.ptr);
  bool negative = false;
  if (sci.front() == '-') {
    negative = true;
    sci.erase(0, 1);
  }
  const auto ePos = sci.find('e');
  std::string digits = sci.substr(0, ePos);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  int exponent = 0;
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);

  // Number::toString's layout: k digits, decimal exponent n.
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    appendInteger(out, std::abs(n - 1));
  }
  return out;
}

JsonLimitError::JsonLimitError(Kind kind)
    : JsonError(kind == Kind::Depth ? "JSON nests too deeply"
                                    : "JSON has an object with too many members"),
      m_kind(kind) {}

namespace {

// Builds the value from the parser's events. nlohmann's own builder with a callback searches the
// open list after every closed object (quadratic in a list's length); this one only appends. An
// object's keys are found by a plain search while it is small, then through a hash index.
class TreeBuilder {
 public:
  TreeBuilder(Json& root, const JsonLimits& limits) : m_root(root), m_limits(limits) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  // Read and written the same way, so that a value read, written and read again is unchanged.
  bool number_integer(Json::number_integer_t value) {
    if (value > kLargestExactWhole || value < -kLargestExactWhole)
      return put(Json(static_cast<double>(value)));
    return put(Json(value));
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value > static_cast<std::uint64_t>(kLargestExactWhole))
      return put(Json(static_cast<double>(value)));
    return put(Json(value));
  }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
  bool string(Json::string_t& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Json::string_t& key) {
    Frame& frame = m_frames[m_depth - 1];
    if (++frame.keys > m_limits.maxObjectMembers)
      throw JsonLimitError(JsonLimitError::Kind::ObjectMembers);
    // The object's members as the vector they are kept in, to be reached by position.
    auto& members =
        static_cast<Json::object_t::Container&>(frame.container->get_ref<Json::object_t&>());
    const auto keyAt = [&members](std::size_t i) -> std::string_view { return members[i].first; };
    std::ptrdiff_t at = -1;
    std::uint32_t hash = 0;
    if (frame.index.empty() && members.size() <= KeyIndex::kSearchLimit) {
      for (std::size_t i = 0; i < members.size() && at < 0; ++i)
        if (members[i].first == key) at = static_cast<std::ptrdiff_t>(i);
    } else {
      if (frame.index.empty())
        for (std::size_t i = 0; i < members.size(); ++i)
          frame.index.add(KeyIndex::hashKey(keyAt(i)), i);
      hash = KeyIndex::hashKey(key);
      at = frame.index.findWhere(hash, [&](std::size_t i) { return keyAt(i) == key; });
      if (at < 0) frame.index.add(hash, members.size());
    }
    if (at >= 0) {
      m_slot = &members[static_cast<std::size_t>(at)].second;
    } else {
      members.emplace_back(std::move(key), Json());
      m_slot = &members.back().second;
    }
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw JsonError(error.what());
  }

 private:
  struct Frame {
    Json* container = nullptr;
    std::size_t keys = 0;
    KeyIndex index;
  };

  // Puts a value where the text has it: the root, the end of the open list or the key just read.
  Json* place(Json value) {
    if (m_depth == 0) {
      m_root = std::move(value);
      return &m_root;
    }
    Json& container = *m_frames[m_depth - 1].container;
    if (container.is_array()) {
      auto& items = container.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *m_slot = std::move(value);
    return m_slot;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }

  // The container stays where it was placed until it closes: nothing is added to its parent
  // meanwhile, so the pointer to it holds.
  bool open(Json container) {
    if (m_depth >= static_cast<std::size_t>(m_limits.maxDepth))
      throw JsonLimitError(JsonLimitError::Kind::Depth);
    Json* placed = place(std::move(container));
    if (m_frames.size() == m_depth) m_frames.emplace_back();
    Frame& frame = m_frames[m_depth++];
    frame.container = placed;
    frame.keys = 0;
    frame.index.clear();
    return true;
  }

  bool close() {
    --m_depth;
    return true;
  }

  Json& m_root;
  const JsonLimits& m_limits;
  std::vector<Frame> m_frames;  // reused from one container to the next at the same depth
  std::size_t m_depth = 0;
  Json* m_slot = nullptr;
};

}  // namespace

Json parseJson(std::string_view text, const JsonLimits& limits) {
  Json root;
  TreeBuilder builder(root, limits);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& error) {
    throw JsonError(error.what());
  }
  return root;
}

std::string toJsonText(const Json& value) {
  std::string out;
  write(out, value, 0, 0);
  return out;
}

std::string toJsonText(const Json& value, int indent) {
  std::string out;
  write(out, value, indent, 0);
  return out;
}

}  // namespace kelvora
