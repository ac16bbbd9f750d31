/*
 * Gives names a lower-case form for matching and a sort key for ordering. UTF-8 text is decoded
 * one code point at a time and lower-cased, and both paths share these two steps. Matching encodes
 * the result again, while ordering puts each character in a class and records base letters,
 * accents and case in three lists. Keys are compared list by list, so a later list matters only
 * when the earlier ones are equal. The letter rules are written out here and do not depend on a
 * locale.
 */
#include "core/championships/name_order.h"

#include "core/model/text_util.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kelvora {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at `at` and its length; a broken sequence reads as one replacement character.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  // The leading 1 bits give the length: 0xC3 starts two bytes, 0xE2 three. Bytes from 0x80 to 0xBF
  // or from 0xF8 up cannot start a sequence and get 0.
  length = lead < 0x80 ? 1 : lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) {
    // Length 1 keeps the callers' loops moving; a 0 here would make them stand still.
    length = 1;
    return kReplacement;
  }
  // The mask keeps the lead byte's own bits. For 0xC3 0xA9 it is 0x1F and leaves 3, and the loop
  // then makes (3 << 6) | 0x29 = 0xE9, the letter é.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // Only the lead byte is given up, so the byte that broke the sequence is decoded afresh and a
    // plain letter there is not lost.
    if ((byte(at + k) & 0xC0) != 0x80) {
      length = 1;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(at + k) & 0x3F);
  }
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The lower-case partner of a capital letter; the letter itself otherwise.
char32_t lowerCodePoint(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp < 0xC0) return cp;
  if (cp <= 0xDE) return cp == 0xD7 ? cp : cp + 0x20;  // Latin-1 capitals, not the × sign
  if (cp >= 0x100 && cp <= 0x17F) {
    // İ and Ÿ do not sit beside their small letters, so the even and odd rule below cannot serve
    // them.
    if (cp == 0x130) return 'i';
    if (cp == 0x178) return 0xFF;
    // Capitals sit on even code points, except in the runs Ĺ..Ň and Ź..Ž, where they are odd.
    const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    // Small letters without a capital beside them; the rule below would turn 0x138 into 0x139.
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
    // Outside the odd runs 0x100 becomes 0x101 and 0x101 stays; inside them 0x139 becomes 0x13A.
    return (cp % 2 == 1) == oddCapitals ? cp + 1 : cp;
  }
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;  // Greek
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;                 // Cyrillic
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  return cp;
}

// The plain letters a Latin letter with an accent sorts as; nullptr for any other character.
const char* baseLetters(char32_t lower) {
  struct Range {
    char32_t from;
    char32_t to;
    const char* base;
  };
  // Some ranges hold capitals too, because lowerCodePoint leaves letters such as 0x1CD as they are
  // and they must still sort under their plain letter.
  static constexpr std::array<Range, 43> kRanges = {{
      {0xDF, 0xDF, "ss"},    {0xE0, 0xE5, "a"},     {0xE6, 0xE6, "ae"},    {0xE7, 0xE7, "c"},
      {0xE8, 0xEB, "e"},     {0xEC, 0xEF, "i"},     {0xF0, 0xF0, "d"},     {0xF1, 0xF1, "n"},
      {0xF2, 0xF6, "o"},     {0xF8, 0xF8, "o"},     {0xF9, 0xFC, "u"},     {0xFD, 0xFD, "y"},
      {0xFE, 0xFE, "th"},    {0xFF, 0xFF, "y"},     {0x100, 0x105, "a"},   {0x106, 0x10D, "c"},
      {0x10E, 0x111, "d"},   {0x112, 0x11B, "e"},   {0x11C, 0x123, "g"},   {0x124, 0x127, "h"},
      {0x128, 0x131, "i"},   {0x132, 0x133, "ij"},  {0x134, 0x135, "j"},   {0x136, 0x138, "k"},
      {0x139, 0x142, "l"},   {0x143, 0x14B, "n"},   {0x14C, 0x151, "o"},   {0x152, 0x153, "oe"},
      {0x154, 0x159, "r"},   {0x15A, 0x161, "s"},   {0x162, 0x167, "t"},   {0x168, 0x173, "u"},
      {0x174, 0x175, "w"},   {0x176, 0x178, "y"},   {0x179, 0x17E, "z"},   {0x17F, 0x17F, "s"},
      {0x1CD, 0x1CE, "a"},   {0x1CF, 0x1D0, "i"},   {0x1D1, 0x1D2, "o"},   {0x1D3, 0x1DC, "u"},
      {0x218, 0x219, "s"},   {0x21A, 0x21B, "t"},   {0x1E9E, 0x1E9E, "ss"},
  }};
  for (const Range& range : kRanges)
    if (lower >= range.from && lower <= range.to) return range.base;
  return nullptr;
}

bool isDigitCodePoint(char32_t cp) { return cp >= '0' && cp <= '9'; }

// Spaces, punctuation and symbols: they sort before digits and letters.
bool isSeparatorCodePoint(char32_t cp) {
  // Setting bit 0x20 maps ASCII capitals onto small letters, so one range test covers both.
  if (cp < 0x80) return !isDigitCodePoint(cp) && !((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  return cp <= 0xBF || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x2BFF) ||
         (cp >= 0x3000 && cp <= 0x303F) || cp == 0xFEFF || cp == kReplacement;
}

// The numeric order of these values is the sort order of the classes.
enum : std::uint32_t { kSeparatorClass = 1, kDigitClass = 2, kLetterClass = 3 };

std::uint32_t primaryWeight(std::uint32_t kind, char32_t cp) {
  // The class sits above the code point and so decides first: the digit 9 gives 0x02000039 and the
  // letter a 0x03000061.
  return (kind << 24) | static_cast<std::uint32_t>(cp & 0xFFFFFF);
}

template <class T>
int compareSequences(const std::vector<T>& a, const std::vector<T>& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // A list that is the beginning of the other comes first, so a shorter name precedes its longer
  // form.
  if (ia == a.end()) return ib == b.end() ? 0 : -1;
  if (ib == b.end()) return 1;
  return *ia < *ib ? -1 : 1;
}

}  // namespace

std::string lowerCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t cp = decodeAt(text, at, length);
    // A replacement character that really stands in the text takes three bytes, so length 1 tells
    // a broken byte apart from it.
    if (cp == kReplacement && length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) {
      out += text[at];  // keep a broken byte as it was
    } else {
      appendUtf8(out, lowerCodePoint(cp));
    }
    at += length;
  }
  return out;
}

std::string anglerRankingKey(const Angler& angler) {
  if (angler.affiliationNo && *angler.affiliationNo != 0) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *angler.affiliationNo).ptr;
    // The # keeps a number apart from a name made of digits: number 123 gives #123, a name 123
    // gives 123.
    return "#" + std::string(digits.data(), end);
  }
  return lowerCaseText(trimText(angler.name));
}

AlphabeticalKey alphabeticalKey(std::string_view text) {
  AlphabeticalKey key;
  key.primary.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t cp = decodeAt(text, at, length);
    at += length;
    const char32_t lower = lowerCodePoint(cp);
    // One entry per character, whereas the other two lists get one per base letter: ß adds two to
    // each of them and one here.
    key.cases.push_back(lower == cp ? 0 : 1);
    if (isDigitCodePoint(cp)) {
      key.primary.push_back(primaryWeight(kDigitClass, cp));
      key.accents.push_back(0);
    } else if (isSeparatorCodePoint(cp)) {
      key.primary.push_back(primaryWeight(kSeparatorClass, cp));
      key.accents.push_back(0);
    } else if (const char* base = baseLetters(lower)) {
      for (const char* letter = base; *letter; ++letter) {
        key.primary.push_back(primaryWeight(kLetterClass, static_cast<char32_t>(*letter)));
        // The lower-case form is stored, so é and É agree here and differ only in cases.
        // Unaccented letters store 0 and therefore come first.
        key.accents.push_back(static_cast<std::uint32_t>(lower));
      }
    } else {
      key.primary.push_back(primaryWeight(kLetterClass, lower));
      key.accents.push_back(0);
    }
  }
  return key;
}

int compareAlphabetical(const AlphabeticalKey& a, const AlphabeticalKey& b) {
  // Cote and Côte have equal primary lists, and accents 0 against 0xF4 puts Cote first; cote and
  // Cote differ only in cases, which puts cote first.
  if (const int order = compareSequences(a.primary, b.primary)) return order;
  if (const int order = compareSequences(a.accents, b.accents)) return order;
  return compareSequences(a.cases, b.cases);
}

int compareAlphabetical(std::string_view a, std::string_view b) {
  return compareAlphabetical(alphabeticalKey(a), alphabeticalKey(b));
}

}  // namespace kelvora
