/*
 * Splits a zone's pegs into sub-zones of nearly equal size and fills their slots with anglers,
 * empty places or fillers. layoutZone drives this, taking the sizes from splitSubZones and the
 * names from pegLabel and fillerLabel. pegNumber and pegSideIndex go the other way and read number
 * and side back from a label, so a change to the label format must be made on both sides.
 */
#include "core/draw/peg_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelvora {

std::vector<int> splitSubZones(int pegs, int largest) {
  std::vector<int> sizes;
  if (pegs <= 0) return sizes;
  const std::int64_t n = pegs;
  const std::int64_t m = std::max(largest, 1);
  // k is the fewest sub-zones that respect the maximum, r the larger size, and `larger` how many
  // have it. 23 pegs with a maximum of 10 give k = 3, r = 8 and larger = 2, so 8, 8, 7. The larger
  // ones come first, and layoutZone relies on that.
  const std::int64_t k = (n + m - 1) / m;
  const std::int64_t r = (n + k - 1) / k;
  const std::int64_t larger = n - k * (r - 1);
  sizes.reserve(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i) sizes.push_back(static_cast<int>(i < larger ? r : r - 1));
  return sizes;
}

int anglersPerPeg(const RuleSet& rules) {
  const auto zones = static_cast<std::int64_t>(rules.structure.zones.size());
  // Two anglers share a peg only when the team can put two in every zone: with 5 zones, 10 anglers
  // give 2 and 9 give 1.
  return zones > 0 && rules.structure.anglersPerTeam >= 2 * zones ? 2 : 1;
}

std::string sideSuffix(int side, int anglersPerPeg) {
  if (anglersPerPeg < 2) return {};
  return side == 0 ? "L" : "R";
}

std::string pegLabel(const std::string& zone, int peg, int side, int anglersPerPeg) {
  return zone + std::to_string(peg) + sideSuffix(side, anglersPerPeg);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int pegNumber(std::string_view zone, std::string_view label) {
  if (!zone.empty() && label.starts_with(zone)) {
    // The zone is removed whole, so digits in its name are not read as the peg: zone "A2" with
    // label "A213" gives 13.
    label.remove_prefix(zone.size());
  } else {
    while (!label.empty() && !isDigit(label.front()) && label.front() != '-') label.remove_prefix(1);
  }
  const bool negative = !label.empty() && label.front() == '-';
  if (negative) label.remove_prefix(1);
  constexpr std::int64_t limit = std::numeric_limits<int>::max();
  std::int64_t value = 0;
  for (const char c : label) {
    if (!isDigit(c)) break;
    // Capping at each step keeps the product far inside 64 bits however many digits follow. A
    // label without digits gives 0.
    value = std::min(value * 10 + (c - '0'), limit);
  }
  return static_cast<int>(negative ? -value : value);
}

int pegSideIndex(std::string_view label) { return label.ends_with('R') ? 1 : 0; }

namespace {

Slot pegSlot(const std::string& label, const std::optional<std::string>& anglerId) {
  Slot slot;
  slot.peg = label;
  if (anglerId) {
    slot.kind = SlotKind::Angler;
    slot.anglerId = *anglerId;
  } else {
    slot.kind = SlotKind::Empty;
  }
  return slot;
}

Slot fillerSlot(std::string label, std::string sourcePeg) {
  Slot slot;
  slot.kind = SlotKind::Filler;
  slot.peg = std::move(label);
  slot.sourcePeg = std::move(sourcePeg);
  return slot;
}

}  // namespace

std::string fillerLabel(const std::string& zone, int subZoneIndex, int filler, int side,
                        int anglersPerPeg) {
  // Appended piece by piece: "x@" + std::string trips a false -Wrestrict in GCC 12 at -O3.
  std::string label = "x@";
  label += zone;
  // For zone "A" and sub-zone 2 the first filler is "x@A2" and a second would be "x@A2-2",
  // followed by the side when two anglers share a peg.
  label += std::to_string(subZoneIndex);
  if (filler > 0) {
    label += '-';
    label += std::to_string(filler + 1);
  }
  label += sideSuffix(side, anglersPerPeg);
  return label;
}

std::vector<SubZone> layoutZone(const RuleSet& rules, const std::string& zone,
                                const std::vector<PegSides>& pegs) {
  const int perPeg = anglersPerPeg(rules);
  const bool fillers = rules.structure.shortSubZone == ShortSubZone::FillerRepeatsLastPeg;
  const auto pegCount = static_cast<int>(std::min<std::size_t>(
      pegs.size(), static_cast<std::size_t>(std::numeric_limits<int>::max())));
  const std::vector<int> sizes = splitSubZones(pegCount, rules.structure.maxSubZoneSize);

  std::vector<SubZone> out;
  out.reserve(sizes.size());
  int placed = 0;  // pegs in the sub-zones before this one
  int previousSize = 0;
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    const int size = sizes[j];
    SubZone subZone;
    subZone.zone = zone;
    subZone.index = static_cast<int>(j) + 1;
    // The first size is the largest and fillers only make up the difference to it, so this room is
    // enough.
    subZone.slots.reserve(static_cast<std::size_t>(sizes.front()) * static_cast<std::size_t>(perPeg));
    for (int p = 0; p < size; ++p) {
      const int number = placed + p + 1;
      const PegSides& sides = pegs[static_cast<std::size_t>(number - 1)];
      for (int side = 0; side < perPeg; ++side) {
        const auto s = static_cast<std::size_t>(side);
        // A side missing from the input becomes an empty slot.
        subZone.slots.push_back(pegSlot(pegLabel(zone, number, side, perPeg),
                                        s < sides.size() ? sides[s] : std::nullopt));
      }
    }
    if (fillers && j > 0) {
      // Never more fillers than the previous sub-zone has pegs, so its own fillers stay unrepeated.
      const int count = std::min(sizes.front() - size, previousSize);
      for (int f = 0; f < count; ++f) {
        // With sizes 8, 8, 7 the third sub-zone has placed = 16 and needs one filler, which
        // repeats peg 16.
        const int repeated = placed - f;  // the previous sub-zone's last peg, then the one before
        for (int side = 0; side < perPeg; ++side)
          subZone.slots.push_back(fillerSlot(fillerLabel(zone, subZone.index, f, side, perPeg),
                                             pegLabel(zone, repeated, side, perPeg)));
      }
    }
    out.push_back(std::move(subZone));
    // Advanced only after the fillers, which count back from the previous sub-zone's last peg.
    placed += size;
    previousSize = size;
  }
  return out;
}

}  // namespace kelvora
