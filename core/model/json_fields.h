// Reading and writing the model's JSON objects field by field, tolerantly and without loss.
//
// Reading never throws. Each known key is read through a codec into its typed field:
//  - a value of the wrong JSON shape (a text where a number belongs, a list where an object
//    belongs, a fraction where a whole number belongs) gives the field its fallback: 0 for a
//    number (so the engines count it as nothing and every value equals itself), "" for a text,
//    false for a flag, an empty list or map, the first value of an enumeration, nothing for an
//    optional value, null for a value that may be null;
//  - the value as it was read is kept in the owner's RawFields, and the writer puts it back
//    while the field still holds what was read from it, so a load and a save change nothing and
//    validation still sees the original;
//  - a required key that was missing is remembered and stays missing while its field keeps the
//    fallback;
//  - keys the program does not know are kept in the owner's `extra` object and written after the
//    known keys.
// An edit of a field always wins over what was kept for it.
#pragma once

#include "core/model/json.h"
#include "core/model/nullable.h"
#include "core/model/object_map.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The value with the members of every object laid out as a browser's JSON.parse lays them out:
// keys that are array indexes first, in numeric order.
Json withBrowserKeyOrder(const Json& value);

struct RawFields {
  Json lossy;                        // known keys whose stored value does not read back as stored;
                                     // null until there is one, so that a clean read allocates nothing
  std::vector<std::string> missing;  // required keys the stored object lacked
  bool empty() const { return lossy.empty() && missing.empty(); }
  bool operator==(const RawFields&) const = default;
};

// Adds a member whose key the object does not hold yet, without searching its members for it.
inline void appendMember(Json::object_t& members, std::string key, Json value) {
  members.Json::object_t::Container::emplace_back(std::move(key), std::move(value));
}

// Room for count more members. An object's members hold their keys as const strings, so a vector
// that grows copies every value below it, deeply, rather than moving it: objects built member by
// member reserve first.
inline void reserveMembers(Json& object, std::size_t count) {
  auto& members = object.get_ref<Json::object_t&>();
  members.reserve(members.size() + count);
}

namespace json_codec {

// Whether value, read through codec C as x, would be written back unchanged.
template <class C, class T>
bool readsBackAs(const Json& value, const T& x) {
  if constexpr (requires { C::readsBack(value); }) {
    return C::readsBack(value);
  } else {
    const auto back = C::write(x);
    return back && *back == value;
  }
}

// Whether the typed value x stands for the stored value, perhaps with damaged parts left out: a
// codec with fits() (a map) accepts any value of its shape, so one bad entry loses no other.
template <class C, class T>
bool standsFor(const Json& value, const T& x) {
  if constexpr (requires { C::fits(value); }) {
    return C::fits(value);
  } else {
    return readsBackAs<C>(value, x);
  }
}

// A whole number that fits, from a JSON number; nullopt otherwise.
std::optional<std::int64_t> wholeNumber(const Json& value, std::int64_t min, std::int64_t max);

struct Number {
  static bool readsBack(const Json& v) { return v.is_number(); }
  static double read(const Json* v) { return v && v->is_number() ? v->get<double>() : 0.0; }
  // JSON.stringify writes NaN and the infinities as null.
  static std::optional<Json> write(double x) {
    if (!std::isfinite(x)) return Json(nullptr);
    return Json(x);
  }
};

struct Int {
  static int read(const Json* v) {
    if (!v) return 0;
    return static_cast<int>(
        wholeNumber(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
            .value_or(0));
  }
  static std::optional<Json> write(int x) { return Json(x); }
};

struct Text {
  static bool readsBack(const Json& v) { return v.is_string(); }
  static std::string read(const Json* v) {
    return v && v->is_string() ? v->get<std::string>() : std::string();
  }
  static std::optional<Json> write(const std::string& x) { return Json(x); }
};

struct Bool {
  static bool readsBack(const Json& v) { return v.is_boolean(); }
  static bool read(const Json* v) { return v && v->is_boolean() && v->get<bool>(); }
  static std::optional<Json> write(bool x) { return Json(x); }
};

// A flag that is only ever stored as true.
struct TrueFlag {
  static bool read(const Json* v) { return v && v->is_boolean() && v->get<bool>(); }
  static std::optional<Json> write(bool x) {
    return x ? std::optional<Json>(Json(true)) : std::nullopt;
  }
};

// An optional value: missing or null reads as nullopt, which is not written.
template <class C>
struct Optional {
  using T = decltype(C::read(nullptr));
  static bool readsBack(const Json& v) requires requires { C::readsBack(v); }
  { return !v.is_null() && C::readsBack(v); }
  static std::optional<T> read(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    T x = C::read(v);
    // A wrong shape stays out of the typed value; RawFields keeps it.
    if (!standsFor<C>(*v, x)) return std::nullopt;
    return x;
  }
  static std::optional<Json> write(const std::optional<T>& x) {
    return x ? C::write(*x) : std::nullopt;
  }
};

// A value or null, which is written as null.
template <class C>
struct OrNull {
  using T = decltype(C::read(nullptr));
  static std::optional<T> read(const Json* v) { return Optional<C>::read(v); }
  static std::optional<Json> write(const std::optional<T>& x) {
    return x ? C::write(*x) : std::optional<Json>(Json(nullptr));
  }
};

// Missing, null or a value, each written back as it was.
template <class C>
struct Tristate {
  using T = decltype(C::read(nullptr));
  static Nullable<T> read(const Json* v) {
    if (!v) return Nullable<T>::absent();
    if (v->is_null()) return Nullable<T>::null();
    if (auto x = Optional<C>::read(v)) return Nullable<T>(*x);
    return Nullable<T>::null();
  }
  static std::optional<Json> write(const Nullable<T>& x) {
    if (x.isAbsent()) return std::nullopt;
    if (x.isNull()) return Json(nullptr);
    return C::write(*x);
  }
};

template <class C>
struct List {
  using T = decltype(C::read(nullptr));
  static bool readsBack(const Json& v) requires requires { C::readsBack(v); }
  {
    if (!v.is_array()) return false;
    for (const auto& item : v)
      if (!C::readsBack(item)) return false;
    return true;
  }
  static std::vector<T> read(const Json* v) {
    std::vector<T> out;
    if (!v || !v->is_array()) return out;
    out.reserve(v->size());
    for (const auto& item : *v) out.push_back(C::read(&item));
    return out;
  }
  static std::optional<Json> write(const std::vector<T>& xs) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(xs.size());
    for (const auto& x : xs) {
      auto item = C::write(x);
      out.push_back(item ? std::move(*item) : Json(nullptr));
    }
    return out;
  }
};

// A map read entry by entry: an entry that is null counts as absent (a script reads it so) and the
// entries beside it still count; the stored object is kept whole for writing back.
template <class C>
struct Map {
  using T = decltype(C::read(nullptr));
  static bool fits(const Json& v) { return v.is_object(); }
  // Key order aside: the map lays index keys out as a browser does, whatever the stored order.
  static bool readsBack(const Json& v) {
    if (!v.is_object()) return false;
    for (const auto& item : v) {
      if (item.is_null()) return false;
      if constexpr (requires { C::readsBack(item); }) {
        if (!C::readsBack(item)) return false;
      } else if (!readsBackAs<C>(item, C::read(&item))) {
        return false;
      }
    }
    return true;
  }
  static ObjectMap<T> read(const Json* v) {
    if (!v || !v->is_object()) return {};
    std::vector<typename ObjectMap<T>::Entry> entries;
    entries.reserve(v->size());
    for (auto it = v->begin(); it != v->end(); ++it)
      if (!it.value().is_null()) entries.emplace_back(it.key(), C::read(&it.value()));
    return ObjectMap<T>::fromDistinctEntries(std::move(entries));
  }
  static std::optional<Json> write(const ObjectMap<T>& xs) {
    Json out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(xs.size());
    for (const auto& [key, x] : xs) {
      auto item = C::write(x);
      appendMember(members, key, item ? std::move(*item) : Json(nullptr));
    }
    return out;
  }
};

// An entity with static fromJson(const Json&) and toJson() const. Reading an object keeps every
// key, so an object always reads back as it was; no second writing is needed to know it.
template <class E>
struct Entity {
  static bool readsBack(const Json& v) { return v.is_object(); }
  static E read(const Json* v) { return v ? E::fromJson(*v) : E::fromJson(Json::object()); }
  static std::optional<Json> write(const E& x) { return x.toJson(); }
};

// An enumeration stored as one of its texts; Names[i] (an array of string_view) is the text of
// value i.
template <class E, const auto& Names>
struct Enum {
  static std::optional<E> parse(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& text = v.get_ref<const std::string&>();
    for (std::size_t i = 0; i < std::size(Names); ++i)
      if (Names[i] == text) return static_cast<E>(i);
    return std::nullopt;
  }
  static E read(const Json* v) { return v ? parse(*v).value_or(E{}) : E{}; }
  static std::optional<Json> write(E x) {
    return Json(std::string(Names[static_cast<std::size_t>(x)]));
  }
};

// A list of enumeration values; values it does not know are left out of the typed list.
template <class E, const auto& Names>
struct EnumList {
  static std::vector<E> read(const Json* v) {
    std::vector<E> out;
    if (!v || !v->is_array()) return out;
    for (const auto& item : *v)
      if (auto x = Enum<E, Names>::parse(item)) out.push_back(*x);
    return out;
  }
  static std::optional<Json> write(const std::vector<E>& xs) {
    Json out = Json::array();
    for (E x : xs) out.push_back(*Enum<E, Names>::write(x));
    return out;
  }
};

}  // namespace json_codec

// Reads the known keys of one stored object; takeUnknownKeys() moves the rest into `extra`.
class FieldReader {
 public:
  FieldReader(const Json& source, RawFields& raw)
      : m_members(source.is_object() ? &source.get_ref<const Json::object_t&>() : nullptr),
        m_raw(raw) {}

  template <class C, class T>
  void read(const char* key, T& field) {
    const Json* value = lookup(key);
    field = C::read(value);
    if (!value) {
      if (C::write(field)) m_raw.missing.emplace_back(key);
    } else if (!json_codec::readsBackAs<C>(*value, field)) {
      m_raw.lossy[key] = withBrowserKeyOrder(*value);
    }
  }

  template <class C, class T>
  void field(const char* key, T& value) {
    read<C>(key, value);
  }

  // The members no key was asked for, in their stored order, into `extra` (left as it is when
  // there are none).
  void takeUnknownKeys(Json& extra) const;

 private:
  const Json* lookup(const char* key);
  bool taken(std::size_t at) const;

  const Json::object_t* m_members;  // null when the source is no object
  RawFields& m_raw;
  // Stored objects mostly hold their keys in declared order: each look-up starts where the last
  // one ended.
  std::size_t m_next = 0;
  std::size_t m_takenCount = 0;
  std::uint64_t m_takenFirst = 0;    // the members found, by position, of the first 64
  std::vector<bool> m_takenBeyond;  // and of those after them, in the rare object that has more
};

// Writes the known keys in declared order, then `extra`.
class FieldWriter {
 public:
  FieldWriter(Json& out, const RawFields& raw) : m_out(out), m_raw(raw) {}

  template <class C, class T>
  void write(const char* key, const T& field) {
    auto value = C::write(field);
    if (!m_raw.empty()) {
      if (auto it = m_raw.lossy.find(key); it != m_raw.lossy.end()) {
        if (C::write(C::read(&*it)) == value) {
          appendMember(members(), key, *it);
          return;
        }
      } else if (isMissing(key) && value == C::write(C::read(nullptr))) {
        return;
      }
    }
    if (value) appendMember(members(), key, std::move(*value));
  }

  template <class C, class T>
  void field(const char* key, const T& value) {
    write<C>(key, value);
  }

  void appendExtra(const Json& extra);

 private:
  bool isMissing(const char* key) const;
  // Each known key is written once, so it is appended without a search.
  Json::object_t& members() { return m_out.get_ref<Json::object_t&>(); }

  Json& m_out;
  const RawFields& m_raw;
};

// One field list serves both directions: fields(io, entity) calls io.template field<Codec>(key,
// entity.member) for every known key in declared order.
template <class E, class Fields>
E readEntity(const Json& json, Fields fields) {
  E entity;
  FieldReader reader(json, entity.raw);
  fields(reader, entity);
  reader.takeUnknownKeys(entity.extra);
  return entity;
}

// Counts the known keys of a field list.
struct FieldCounter {
  std::size_t count = 0;
  template <class C, class T>
  void field(const char*, const T&) {
    ++count;
  }
};

template <class E, class Fields>
Json writeEntity(const E& entity, Fields fields) {
  FieldCounter counter;
  fields(counter, entity);
  Json out = Json::object();
  reserveMembers(out, counter.count + (entity.extra.is_object() ? entity.extra.size() : 0));
  FieldWriter writer(out, entity.raw);
  fields(writer, entity);
  writer.appendExtra(entity.extra);
  return out;
}

}  // namespace kelvora
