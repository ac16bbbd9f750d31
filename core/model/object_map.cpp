#include "core/model/object_map.h"

namespace kelvora {

bool isArrayIndexKey(std::string_view key) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key.front() == '0') return false;
  unsigned long long value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  return value < 4294967295ULL;
}

bool arrayIndexKeyLess(std::string_view a, std::string_view b) {
  // Without leading zeros a shorter index is a smaller one.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace kelvora
