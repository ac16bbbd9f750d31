// What flattening a record into its change map and rebuilding it from one both need: the JSON
// look-ups, the order numbers and the names of the keys.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/json.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::record_pieces {

// The member of an object; null when the value is no object or lacks it.
const Json* field(const Json& object, const char* name);
Json* field(Json& object, const char* name);

// An order number `_o` as the map holds it: whole numbers as integers.
Json orderNumber(double order);
// The `_o` of a map value, when it is a number.
std::optional<double> orderOf(const Json* value);

// A day's four keyed maps: the day's field and the kind of key each entry gets.
inline constexpr const char* kDayMaps[][2] = {{"catches", "catch"},
                                              {"anglerPenalties", "pen"},
                                              {"teamPenalties", "tpen"},
                                              {"teamBonus", "bonus"}};

// The map's index in kDayMaps by its field name (column 0) or key kind (column 1); past the end
// when it is none of them.
std::size_t dayMapIndex(std::string_view name, int column);

// A value as a script writes it into a key: numbers in their shortest form, texts as they are.
std::string keyPart(const Json* value);

// The day's number as its keys write it, for a day that does not keep its number apart.
std::string dayKey(const CompetitionDay& day);

// Whether the two days give the same `day:<n>`: equal in all but their four keyed maps.
bool sameDayLayout(const CompetitionDay& a, const CompetitionDay& b);

// A key's kind, id and sub as parseChangeKey gives them, as views into the key.
struct KeyView {
  std::string_view kind;
  std::string_view id;
  std::string_view sub;
};

KeyView viewKey(std::string_view key);

}  // namespace kelvora::record_pieces
