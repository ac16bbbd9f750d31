/*
 * Judges one change in three steps: kindOf finds the key's kind in a table, hasShape checks the
 * type of the value, and refuseMembers looks at single members inside it. The first step that
 * fails gives the text of the refusal. Removal by null is settled before the shape is looked at.
 */
#include "devserver/change_values.h"

#include "core/model/competition.h"
#include "core/model/json_fields.h"
#include "core/model/rules_file.h"

namespace kelvora::test {
namespace {

namespace c = json_codec;

// What a key's value must be.
enum class Shape { Object, List, Number, Flag };

struct KeyKind {
  std::string_view name;
  bool prefix;  // "team" stands for every "team:<id>"; otherwise the whole key
  Shape shape;
};

constexpr KeyKind kKinds[] = {
    {"meta", false, Shape::Object}, {"rules", false, Shape::Object},
    {"draw", false, Shape::List},   {"deleted", false, Shape::Flag},
    {"team", true, Shape::Object},  {"angler", true, Shape::Object},
    {"heavy", true, Shape::Object}, {"day", true, Shape::Object},
    {"catch", true, Shape::Object}, {"pen", true, Shape::Number},
    {"tpen", true, Shape::Number},  {"bonus", true, Shape::Flag},
};

const KeyKind* kindOf(std::string_view key) {
  for (const KeyKind& kind : kKinds) {
    // "team:7" is a team, while "team" alone and "teams:7" are not; "rules:1" is no rules key
    // either, as that name must match whole. The size test comes first because it keeps the index
    // of the colon within the key.
    if (!kind.prefix
            ? key == kind.name
            : key.size() > kind.name.size() && key.substr(0, kind.name.size()) == kind.name &&
                  key[kind.name.size()] == ':')
      return &kind;
  }
  return nullptr;
}

bool hasShape(const Json& value, Shape shape) {
  switch (shape) {
    case Shape::Object:
      return c::Entity<Competition>::readsBack(value);
    case Shape::List:
      return value.is_array();
    case Shape::Number:
      return c::Number::readsBack(value);
    case Shape::Flag:
      return c::Bool::readsBack(value);
  }
  return false;
}

const char* shapeName(Shape shape) {
  switch (shape) {
    case Shape::Object:
      return "a JSON object";
    case Shape::List:
      return "a list";
    case Shape::Number:
      return "a number";
    case Shape::Flag:
      return "true or false";
  }
  return "";
}

// A member that, when present, must read back as it stands.
template <class Codec>
bool memberFits(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() || Codec::readsBack(*it);
}

// The details inside the values that the program reads for the competition's list and order.
std::optional<std::string> refuseMembers(std::string_view kind, const Json& value) {
  if (kind == "meta" &&
      (!memberFits<c::Text>(value, "name") || !memberFits<c::Text>(value, "createdAt") ||
       !memberFits<c::Entity<Competition>>(value, "competition")))
    return "meta needs name and createdAt as text and competition as a JSON object.";
  if ((kind == "team" || kind == "angler" || kind == "heavy") &&
      !memberFits<c::Number>(value, "_o"))
    return "The order _o must be a number.";
  if (kind == "rules") {
    // Run only for its exception: the migrated result is dropped, and the rules are stored as they
    // were sent.
    try {
      migrateRuleSet(value);
    } catch (const RuleFileError&) {
      return "rules must be a rule set the program can read.";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> refuseChangeValue(std::string_view key, const Json& value) {
  const KeyKind* kind = kindOf(key);
  if (!kind) return std::nullopt;
  // Must come before hasShape, which would refuse the removal of a draw because null is not a
  // list.
  if (value.is_null()) {
    if (kind->name == "meta" || kind->name == "rules")
      return "A competition cannot be without its " + std::string(kind->name) + ".";
    return std::nullopt;
  }
  if (!hasShape(value, kind->shape))
    return "The value of " + std::string(key) + " must be " + shapeName(kind->shape) + ".";
  // Passes the name from the table and not the key, so "team:7" arrives as "team" and the
  // comparisons there hold.
  return refuseMembers(kind->name, value);
}

}  // namespace kelvora::test
