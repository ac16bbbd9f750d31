// Small text operations with the browser's meaning (trim, white space, lower case).
#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// Length in bytes of the white space (or line break) that starts `text`, as a script's \s
// counts it; 0 when it starts with anything else. Reads UTF-8.
std::size_t whiteSpaceLength(std::string_view text);

// Length in bytes of the white space that ends `text`.
std::size_t trailingWhiteSpaceLength(std::string_view text);

// String.prototype.trim.
std::string_view trimText(std::string_view text);

// Lower case for the letters A to Z only; the patterns compared against are plain ASCII.
std::string asciiLower(std::string_view text);

}  // namespace kelvora
