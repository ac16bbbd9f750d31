// The shapes the values of a competition's change keys take: what every client writes under each
// key. A value of another shape must not be merged into a record: rules that cannot be brought up
// to date leave the whole record unreadable, and one team or angler that is no object empties the
// whole list it belongs to once the record is read.
#pragma once

#include "core/model/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// Why the value cannot stand under the key (a sentence such as "it is not an object"), or nothing
// when it can. Null, which removes a key, always can; keys of other kinds (the library's rs:<id>)
// are not judged here.
std::optional<std::string> changeValueFault(std::string_view key, const Json& value);

}  // namespace kelvora
