#include "core/model/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelvora {

namespace {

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
      // Integers beyond 2^53 are doubles in the browser; write them as it would.
      auto v = value.get<std::int64_t>();
      if (v > (std::int64_t{1} << 53) || v < -(std::int64_t{1} << 53)) {
        out += formatJsNumber(static_cast<double>(v));
      } else {
        appendInteger(out, v);
      }
      return;
    }
    case Json::value_t::number_unsigned: {
      auto v = value.get<std::uint64_t>();
      if (v > (std::uint64_t{1} << 53)) {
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

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxJsonDepth) throw JsonError("JSON nests too deeply");
      return true;
    });
  } catch (const Json::exception& error) {
    throw JsonError(error.what());
  }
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
