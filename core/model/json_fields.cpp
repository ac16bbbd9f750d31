/*
 * Finds and carries over the members of a JSON object for code that reads and writes it field by
 * field. Look-ups mark each member they find by its position, and takeUnknownKeys copies the
 * unmarked ones into extra, so it has to run after the last look-up. On writing, appendExtra puts
 * those members behind the ones already in the output, so it has to come after the known keys.
 */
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
    // 3.0 passes as 3, while 3.5, NaN and the infinities give nullopt.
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

const Json* FieldReader::lookup(const char* key) {
  if (!m_members) return nullptr;
  const Json::object_t& members = *m_members;
  const std::size_t size = members.size();
  for (std::size_t probe = 0, at = m_next; probe < size; ++probe, ++at) {
    // The scan starts after the last hit and wraps round: with three members and m_next at 2 it
    // visits 2, 0, 1.
    if (at == size) at = 0;
    const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(at));
    if (member.first != key) continue;
    m_next = at + 1;
    // A key asked for twice counts once; otherwise takeUnknownKeys could return early with unknown
    // members left behind.
    if (!taken(at)) {
      ++m_takenCount;
      if (at < 64) {
        m_takenFirst |= std::uint64_t{1} << at;
      } else {
        if (m_takenBeyond.empty()) m_takenBeyond.resize(size - 64);
        m_takenBeyond[at - 64] = true;
      }
    }
    return &member.second;
  }
  return nullptr;
}

bool FieldReader::taken(std::size_t at) const {
  if (at < 64) return (m_takenFirst >> at) & 1U;
  // The vector stays empty until a position past 63 is marked, and until then those positions read
  // as not taken.
  return at - 64 < m_takenBeyond.size() && m_takenBeyond[at - 64];
}

void FieldReader::takeUnknownKeys(Json& extra) const {
  if (!m_members || m_takenCount == m_members->size()) return;
  for (std::size_t at = 0; at < m_members->size(); ++at) {
    const auto& [key, value] = *(m_members->begin() + static_cast<std::ptrdiff_t>(at));
    if (!taken(at)) extra[key] = withBrowserKeyOrder(value);
  }
}

bool FieldWriter::isMissing(const char* key) const {
  return std::find(m_raw.missing.begin(), m_raw.missing.end(), key) != m_raw.missing.end();
}

void FieldWriter::appendExtra(const Json& extra) {
  if (!extra.is_object()) return;
  // A key already in the output keeps its value; extra only fills in absent ones.
  for (auto it = extra.begin(); it != extra.end(); ++it)
    if (!m_out.contains(it.key())) m_out[it.key()] = it.value();
}

}  // namespace kelvora
