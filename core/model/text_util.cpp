/*
 * Finds and strips white space at either end of UTF-8 text and lowers ASCII letters. Both length
 * functions rest on decode and the code point table, the trailing one by finding where the last
 * character starts and asking whiteSpaceLength about it. trimText repeats them until they return
 * 0, which they also do for empty text.
 */
#include "core/model/text_util.h"

namespace kelvora {

namespace {

// Code point of the UTF-8 sequence at the start of text (0xFFFD-like -1 when broken), and its
// length.
std::pair<long, std::size_t> decode(std::string_view text) {
  // Reads the first byte unchecked, so text must not be empty; both callers' paths test that
  // first.
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() < length) return {-1, 1};
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C2 A0 gives 2,
  // then (2 << 6) | 0x20 = 0xA0, a no-break space.
  long cp = b0 & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {-1, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length};
}

bool isWhiteSpaceCodePoint(long cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

std::size_t whiteSpaceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto [cp, length] = decode(text);
  return isWhiteSpaceCodePoint(cp) ? length : 0;
}

std::size_t trailingWhiteSpaceLength(std::string_view text) {
  if (text.empty()) return 0;
  // Step back over continuation bytes to the start of the last character.
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  const auto tail = text.substr(start);
  const auto length = whiteSpaceLength(tail);
  // The white space must fill the whole tail. A space followed by a stray continuation byte gives
  // a tail of 2 bytes but a length of 1, so nothing is counted.
  return length == tail.size() ? length : 0;
}

std::string_view trimText(std::string_view text) {
  while (auto n = whiteSpaceLength(text)) text.remove_prefix(n);
  while (auto n = trailingWhiteSpaceLength(text)) text.remove_suffix(n);
  // Still a view into the caller's text, which must outlive it.
  return text;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

}  // namespace kelvora
