// The one guard every reader of outside JSON (a file, the server's answers) passes before it
// parses: how deep the text may nest, how many members one of its objects may hold and how much
// work finding its keys may take in all.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvora {

// Far beyond anything the program writes or a real competition needs.
struct JsonShape {
  int maxDepth = 64;
  std::size_t maxObjectMembers = 10000;
  // The objects the reader gives keep their members in order, and the readers of the model find
  // a key by comparing it with the members before it; the sum of such comparisons over the whole
  // text. Even a competition of thousands of pegs needs only tens of millions for its widest maps
  // (catches by angler); this allows two objects of the widest kind, about a second's work.
  std::size_t maxKeyComparisons = 100'000'000;
};
inline constexpr JsonShape kOutsideJsonShape{};

// Whether JSON text stays within the shape. Checked on the text, in one pass, before anything
// spends quadratic time on its wide objects.
bool withinShape(std::string_view text, const JsonShape& shape);

}  // namespace kelvora
