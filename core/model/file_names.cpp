/*
 * Makes a file name from a title by dropping the characters listed, evening out the white space
 * and adding the extension.
 */
#include "core/model/file_names.h"

#include "core/model/text_util.h"

namespace kelvora {

std::string safeFileName(std::string_view title, std::string_view extension) {
  std::string kept;
  kept.reserve(title.size());
  for (char ch : title) {
    switch (ch) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        break;
      default:
        kept += ch;
    }
  }
  std::string name;
  std::string_view rest = kept;
  bool inSpace = false;
  // Runs after the characters are dropped, so spaces left on both sides of one merge: "A / B"
  // becomes "A B".
  while (!rest.empty()) {
    if (const auto n = whiteSpaceLength(rest)) {
      if (!inSpace) name += ' ';
      inSpace = true;
      rest.remove_prefix(n);
    } else {
      name += rest.front();
      inSpace = false;
      rest.remove_prefix(1);
    }
  }
  std::string out(trimText(name));
  // Tested after trimming, so a title of spaces alone gets the fallback too.
  if (out.empty()) out = "kelvora";
  out += '.';
  out += extension;
  return out;
}

}  // namespace kelvora
