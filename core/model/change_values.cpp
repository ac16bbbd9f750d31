/*
 * Judges a value by its key: the text before the first colon is the kind, and bare keys and keys
 * with a colon have separate lists of kinds. A kind not in its list passes. Most kinds get a check
 * of their JSON type, but rules are put through a real migration, since their type alone does not
 * show whether it will succeed.
 */
#include "core/model/change_values.h"

#include "core/model/rules_file.h"

#include <exception>

namespace kelvora {

namespace {

std::optional<std::string> fault(const char* text) { return std::string(text); }

// A missing field passes, but one that is present and null does not, as null is no string.
bool textOrAbsent(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() || it->is_string();
}

std::optional<std::string> metaFault(const Json& meta) {
  if (!meta.is_object()) return fault("it is not an object");
  if (!textOrAbsent(meta, "name")) return fault("its name is not a text");
  if (!textOrAbsent(meta, "createdAt")) return fault("its creation time is not a text");
  const auto competition = meta.find("competition");
  if (competition != meta.end() && !competition->is_null()) {
    if (!competition->is_object()) return fault("its competition is not an object");
    if (!textOrAbsent(*competition, "name")) return fault("its competition's name is not a text");
  }
  return std::nullopt;
}

std::optional<std::string> rulesFault(const Json& rules) {
  if (!rules.is_object()) return fault("it is not an object");
  try {
    // Run only to see whether it throws; the migrated result is dropped.
    migrateRuleSet(rules);
  } catch (const std::exception&) {
    return fault("its rules cannot be brought up to date");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> changeValueFault(std::string_view key, const Json& value) {
  if (value.is_null()) return std::nullopt;
  const std::string_view kind = key.substr(0, key.find(':'));
  // Without a colon the kind is the whole key, so "meta" is not keyed; "team:7" is, with kind
  // team, and so is "team:" with nothing after the colon.
  const bool keyed = kind.size() < key.size();
  if (!keyed) {
    if (kind == "meta") return metaFault(value);
    if (kind == "rules") return rulesFault(value);
    if (kind == "draw") return value.is_array() ? std::nullopt : fault("it is not a list");
    if (kind == "deleted")
      return value.is_boolean() ? std::nullopt : fault("it is not true or false");
    return std::nullopt;
  }
  if (kind == "team" || kind == "angler" || kind == "heavy" || kind == "day" || kind == "catch") {
    if (!value.is_object()) return fault("it is not an object");
    // Lists are rebuilt in the order of _o; a text there would scramble them on every device.
    const auto order = value.find("_o");
    if (order != value.end() && !order->is_number()) return fault("its order _o is not a number");
    return std::nullopt;
  }
  if (kind == "pen" || kind == "tpen")
    return value.is_number() ? std::nullopt : fault("it is not a number");
  if (kind == "bonus") return value.is_boolean() ? std::nullopt : fault("it is not true or false");
  return std::nullopt;
}

}  // namespace kelvora
