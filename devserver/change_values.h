// Which values the keys of a competition's change map can hold: the program's own check, plus
// the server's rule that a competition always keeps its meta and rules.
#pragma once

#include "core/model/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::test {

// The reason a competition's key cannot hold the value; nothing when it can. A null value removes
// the key, which every key but `meta` and `rules` allows. Kinds of keys the record does not know
// are left alone, for the programs that know them.
std::optional<std::string> refuseChangeValue(std::string_view key, const Json& value);

}  // namespace kelvora::test
