/*
 * Holds change keys and their JSON values in the order they were added, and compares, diffs and
 * applies such maps. Entries lie in a vector of slots, and a hash index stores their positions, so
 * slots may only move together with a rebuild of the index. Removing a key just marks its slot;
 * compaction drops the marked ones later. diffChangeMaps produces the items that applyChanges
 * feeds back through set, and it judges values with sameChangeValue, which sets the outer `_o`
 * aside.
 */
#include "data/sync/change_map.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

// ---- the map ----

std::ptrdiff_t ChangeMap::position(std::string_view key, std::uint32_t hash) const {
  // The hash only narrows the search, so the key itself is compared. A key removed and set again
  // can have two slots in the index, and the removed test picks the live one.
  return m_index.findWhere(hash, [&](std::size_t at) {
    const Slot& slot = m_slots[at];
    return !slot.removed && slot.entry.key == key;
  });
}

// The pointer leads into the slot vector, so it holds only until the map is next changed.
const Json* ChangeMap::find(std::string_view key) const {
  const std::ptrdiff_t at = position(key, KeyIndex::hashKey(key));
  return at < 0 ? nullptr : &m_slots[static_cast<std::size_t>(at)].entry.value;
}

void ChangeMap::set(std::string key, Json value) {
  if (value.is_null()) {
    erase(key);
    return;
  }
  // Hashed before the key is moved into its slot below.
  const std::uint32_t hash = KeyIndex::hashKey(key);
  if (const std::ptrdiff_t at = position(key, hash); at >= 0) {
    m_slots[static_cast<std::size_t>(at)].entry.value = std::move(value);
    return;
  }
  // The size before the push is the position the new slot will take, so the index is told first.
  m_index.add(hash, m_slots.size());
  m_slots.push_back(Slot{Entry{std::move(key), std::move(value)}, false});
  ++m_live;
}

// The map never holds a null value, so a null taken means the key was absent.
bool ChangeMap::erase(std::string_view key) {
  if (take(key).is_null()) return false;
  compactIfSparse();
  return true;
}

// Does not compact, so the other slots keep their positions and a loop over the map may take
// values as it goes. The key's text stays in its slot until a compaction.
Json ChangeMap::take(std::string_view key) {
  const std::ptrdiff_t at = position(key, KeyIndex::hashKey(key));
  if (at < 0) return Json();
  Slot& slot = m_slots[static_cast<std::size_t>(at)];
  Json value = std::move(slot.entry.value);
  slot.entry.value = Json();
  slot.removed = true;
  --m_live;
  return value;
}

void ChangeMap::reserve(std::size_t count) {
  m_slots.reserve(count);
  m_index.reserve(count);
}

// Removed slots keep their place until they outnumber the live ones, so removing many keys stays
// linear overall.
void ChangeMap::compactIfSparse() {
  // Of 100 slots, 51 live ones still return here and 50 lead to a compaction. Maps under 64 slots
  // are left alone.
  if (m_slots.size() < 64 || m_live * 2 > m_slots.size()) return;
  std::vector<Slot> live;
  live.reserve(m_live);
  for (auto& slot : m_slots)
    if (!slot.removed) live.push_back(std::move(slot));
  m_slots = std::move(live);
  // The stored positions belong to the old vector, so the index is built anew from the slots that
  // remain, whose order is unchanged.
  m_index.clear();
  m_index.reserve(m_slots.size());
  for (std::size_t at = 0; at < m_slots.size(); ++at)
    m_index.add(KeyIndex::hashKey(m_slots[at].entry.key), at);
}

Json ChangeMap::toJson() const {
  Json out = Json::object();
  // Keys are unique in the map: each is appended without a search.
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(m_live);
  for (const auto& entry : *this) appendMember(members, entry.key, entry.value);
  return out;
}

// Anything but an object gives an empty map. Going through set leaves out null values.
ChangeMap ChangeMap::fromJson(const Json& object) {
  ChangeMap map;
  if (!object.is_object()) return map;
  for (auto it = object.begin(); it != object.end(); ++it) map.set(it.key(), it.value());
  return map;
}

// Order counts here, and so does `_o`, unlike in sameChangeValue. The equal sizes let the second
// iterator advance in step without passing its end.
bool ChangeMap::operator==(const ChangeMap& other) const {
  if (size() != other.size()) return false;
  auto b = other.begin();
  for (const auto& entry : *this) {
    if (entry.key != b->key || entry.value != b->value) return false;
    ++b;
  }
  return true;
}

// ---- keys ----

ChangeKey parseChangeKey(std::string_view key) {
  ChangeKey parts;
  const auto first = key.find(':');
  parts.kind = std::string(key.substr(0, first));
  // A key without a colon, such as "rules", is all kind and leaves id and sub empty.
  if (first == std::string_view::npos) return parts;
  const std::string_view rest = key.substr(first + 1);
  if (parts.kind == "team" || parts.kind == "angler" || parts.kind == "heavy") {
    parts.id = std::string(rest);
    return parts;
  }
  // "day:3" gives id "3" and no sub. Only the first colon of the rest splits, so later ones stay
  // in sub.
  const auto second = rest.find(':');
  parts.id = std::string(rest.substr(0, second));
  if (second != std::string_view::npos) parts.sub = std::string(rest.substr(second + 1));
  return parts;
}

// ---- comparing values ----

namespace {

// Escapes only what keeps the text unambiguous; the text is compared, never parsed.
void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    // A plain char may be signed, and bytes from 0x80 up would then be negative and pass for
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    // Without these escapes a single string containing quotes and a comma could read like two
    // array items.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// skipOrder reaches only the outermost object: the nested calls pass false, so an `_o` further
// down still counts.
void appendCanonical(std::string& out, const Json& value, bool skipOrder) {
  switch (value.type()) {
    case Json::value_t::object: {
      std::vector<const std::pair<const std::string, Json>*> fields;
      fields.reserve(value.size());
      for (const auto& field : value.get_ref<const Json::object_t&>()) {
        if (skipOrder && field.first == "_o") continue;
        fields.push_back(&field);
      }
      // Sorting pointers leaves the value as it is. Both {"b":1,"a":2} and {"a":2,"b":1} come out
      // as {"a":2,"b":1}.
      std::sort(fields.begin(), fields.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
      out += '{';
      bool first = true;
      for (const auto* field : fields) {
        if (!first) out += ',';
        first = false;
        appendQuoted(out, field->first);
        out += ':';
        appendCanonical(out, field->second, false);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        appendCanonical(out, item, false);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      appendQuoted(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Every number as the double it is on the wire, so 2 and 2.0 compare equal.
      out += formatJsNumber(value.get<double>());
      return;
    default:
      out += "null";
      return;
  }
}

// Field-for-field equality in stored order, `_o` of the outer object aside: the common case of an
// unchanged entry, decided without writing any text.
bool identicalIgnoringOrder(const Json& a, const Json& b) {
  if (!a.is_object() || !b.is_object()) return a == b;
  const auto& fa = a.get_ref<const Json::object_t&>();
  const auto& fb = b.get_ref<const Json::object_t&>();
  auto ia = fa.begin();
  auto ib = fb.begin();
  while (true) {
    while (ia != fa.end() && ia->first == "_o") ++ia;
    while (ib != fb.end() && ib->first == "_o") ++ib;
    // Equal only if both objects run out of fields together; one with a field left over differs.
    if (ia == fa.end() || ib == fb.end()) return ia == fa.end() && ib == fb.end();
    // False here is not final: the same fields in another order also end up here, and
    // sameChangeValue then compares the sorted texts.
    if (ia->first != ib->first || !(ia->second == ib->second)) return false;
    ++ia;
    ++ib;
  }
}

std::string canonicalWithoutOrder(const Json& value) {
  std::string out;
  appendCanonical(out, value, true);
  return out;
}

}  // namespace

// Keeps `_o` at every level, so two values that differ only in it give different texts.
std::string canonicalJson(const Json& value) {
  std::string out;
  appendCanonical(out, value, false);
  return out;
}

Json withoutOrder(const Json& value) {
  if (!value.is_object() || !value.contains("_o")) return value;
  Json copy = value;
  copy.erase("_o");
  return copy;
}

bool sameChangeValue(const Json& a, const Json& b) {
  return identicalIgnoringOrder(a, b) || canonicalWithoutOrder(a) == canonicalWithoutOrder(b);
}

// From {a:1, b:2} to {b:3, c:4} this gives b=3, c=4 and then a=null. An entry that differs only in
// its outer `_o` gives no change.
std::vector<ChangeItem> diffChangeMaps(const ChangeMap& before, const ChangeMap& after) {
  std::vector<ChangeItem> changes;
  for (const auto& entry : after) {
    const Json* old = before.find(entry.key);
    if (!old || !sameChangeValue(*old, entry.value)) changes.push_back({entry.key, entry.value});
  }
  for (const auto& entry : before)
    if (!after.contains(entry.key)) changes.push_back({entry.key, Json()});
  return changes;
}

// Works on a copy, so the caller's map stays as it was.
ChangeMap applyChanges(const ChangeMap& map, const std::vector<ChangeItem>& changes) {
  return applyChanges(ChangeMap(map), changes);
}

ChangeMap applyChanges(ChangeMap&& map, const std::vector<ChangeItem>& changes) {
  ChangeMap out = std::move(map);
  // Items run in order, so the last one for a key wins. A null followed by a value moves the key
  // to the end of the map.
  for (const auto& change : changes) out.set(change.key, change.value);
  return out;
}

bool hasDeletedMark(const std::vector<ChangeItem>& items) {
  // Searching from the back lets the last mark decide: true followed by a null for `deleted` gives
  // false.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->key == "deleted") return it->value.is_boolean() && it->value.get<bool>();
  return false;
}

}  // namespace kelvora
