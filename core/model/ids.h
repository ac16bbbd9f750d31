// New identifiers: random UUIDs.
#pragma once

#include <string>

namespace kelvora {

// A new random UUID, version 4, lower-case hexadecimal with dashes.
std::string newId();

}  // namespace kelvora
