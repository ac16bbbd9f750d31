// File names made from titles.
#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// The title without \ / : * ? " < > |, white space runs made one space, trimmed, "kelvora" when
// nothing is left, then "." and the extension.
std::string safeFileName(std::string_view title, std::string_view extension);

}  // namespace kelvora
