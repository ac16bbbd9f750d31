// Which values the keys of a competition's change map can hold, by the record's own reading
// rules: one value the program cannot read back (rules that are a number, a team that is a text)
// would make the competition unreadable on every device that syncs it.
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
