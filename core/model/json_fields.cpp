#include "core/model/json_fields.h"

#include <algorithm>
#include <cstring>

namespace kelvora {

namespace json_codec {

std::optional<std::int64_t> wholeNumber(const Json& value, std::int64_t min, std::int64_t max) {
  if (value.is_number_integer()) {
    const auto x = value.get<std::int64_t>();
    if (x < min || x > max) return std::nullopt;
    return x;
  }
  if (value.is_number_unsigned()) {
    const auto x = value.get<std::uint64_t>();
    if (max < 0 || x > static_cast<std::uint64_t>(max)) return std::nullopt;
    return static_cast<std::int64_t>(x);
  }
  if (value.is_number_float()) {
    const double x = value.get<double>();
    if (!std::isfinite(x) || std::floor(x) != x) return std::nullopt;
    if (x < static_cast<double>(min) || x > static_cast<double>(max)) return std::nullopt;
    return static_cast<std::int64_t>(x);
  }
  return std::nullopt;
}

}  // namespace json_codec

Json withBrowserKeyOrder(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(withBrowserKeyOrder(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<std::pair<std::string, Json>> members;
  members.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it)
    members.emplace_back(it.key(), withBrowserKeyOrder(it.value()));
  auto ordered = ObjectMap<Json>::fromDistinctEntries(std::move(members));
  Json out = Json::object();
  for (auto& [key, item] : ordered) out[key] = std::move(item);
  return out;
}

const Json* FieldReader::lookup(const char* key) const {
  if (!m_source.is_object()) return nullptr;
  auto it = m_source.find(key);
  return it == m_source.end() ? nullptr : &*it;
}

void FieldReader::takeUnknownKeys(Json& extra) const {
  if (!m_source.is_object()) return;
  for (auto it = m_source.begin(); it != m_source.end(); ++it) {
    const bool known =
        std::any_of(m_known.begin(), m_known.end(), [&](const char* k) { return it.key() == k; });
    if (!known) extra[it.key()] = withBrowserKeyOrder(it.value());
  }
}

bool FieldWriter::isMissing(const char* key) const {
  return std::find(m_raw.missing.begin(), m_raw.missing.end(), key) != m_raw.missing.end();
}

void FieldWriter::appendExtra(const Json& extra) {
  if (!extra.is_object()) return;
  for (auto it = extra.begin(); it != extra.end(); ++it)
    if (!m_out.contains(it.key())) m_out[it.key()] = it.value();
}

}  // namespace kelvora
