/*
 * Scans raw text once without building values, and refuses it as soon as its nesting, the width of
 * one object or the summed key comparisons exceed the shape. It does not judge whether the text is
 * valid JSON.
 */
#include "core/model/json_shape.h"

#include <utility>
#include <vector>

namespace kelvora {

bool withinShape(std::string_view text, const JsonShape& shape) {
  std::vector<std::pair<char, std::size_t>> open;  // bracket and members so far, less one
  std::size_t comparisons = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        if (open.size() >= static_cast<std::size_t>(shape.maxDepth)) return false;
        open.emplace_back(c, 0);
        break;
      case '}':
      case ']':
        if (!open.empty()) open.pop_back();
        break;
      case ',':
        if (open.empty() || open.back().first != '{') break;
        // The next member's key is compared with every member before it.
        comparisons += ++open.back().second;
        // Four members add 1 + 2 + 3 = 6 comparisons. The count is of commas, so a limit of 3
        // members refuses at the third.
        if (open.back().second >= shape.maxObjectMembers || comparisons > shape.maxKeyComparisons)
          return false;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace kelvora
