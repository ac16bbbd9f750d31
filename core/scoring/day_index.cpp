/*
 * Builds the lookups that scoring reads in place of the record's maps. The competition index comes
 * first, turning ids into positions through an open-addressed hash table; each day's index then
 * uses it to spread catches, penalties, disqualifications and takeovers into arrays by angler
 * position. The accessors at the end read those arrays for a known angler and fall back to the
 * day's own maps for a negative index. Much of what is stored points into the record, which
 * therefore has to stay unchanged and alive.
 */
#include "core/scoring/day_index.h"

#include "core/scoring/catch_arithmetic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace kelvora {
namespace {

// Copied with memcpy because the text may not be aligned for a 64-bit read. The caller must ensure
// that 8 bytes are there.
std::uint64_t word(const char* at) {
  std::uint64_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

std::size_t IdHash::operator()(std::string_view id) const noexcept {
  std::uint64_t h = (id.size() + 1) * 0x9e3779b97f4a7c15ull;
  // An id shorter than 8 bytes cannot fill a word, so it is mixed byte by byte rather than read
  // past its end.
  if (id.size() < 8) {
    for (const char c : id) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  } else {
    // Each word multiplied by its own odd constant, so that words trading places hash apart.
    h ^= word(id.data()) * 0xff51afd7ed558ccdull;
    // The last word may overlap the first: a 10-character id is read as bytes 0 to 7 and 2 to 9.
    h ^= word(id.data() + id.size() - 8) * 0xc4ceb9fe1a85ec53ull;
    // For a 36-character id this reads bytes 14 to 21, next to 0 to 7 and 28 to 35. The other
    // characters do not affect the hash, so equal hashes never prove equal ids.
    if (id.size() > 16) h ^= word(id.data() + id.size() / 2 - 4) * 0x2545f4914f6cdd1dull;
  }
  // The table picks a position from the low bits, while multiplying carries differences only
  // upwards; the shifts bring them back down.
  h ^= h >> 32;
  h *= 0xff51afd7ed558ccdull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void IdMap::reserve(std::size_t count) {
  // Doubling from 8 keeps the size a power of two and at least twice the count: 5 ids get 16
  // entries. Whatever the map held is dropped.
  std::size_t capacity = 8;
  while (capacity < 2 * count) capacity *= 2;
  m_entries.assign(capacity, Entry{});
  m_text.clear();
  m_text.reserve(count * 40);  // room for as many UUIDs
  m_size = 0;
}

void IdMap::put(std::string_view id, int index, bool replace) {
  // Also true for a table never reserved, so the probe below always has entries to look at. With 8
  // entries, the fifth id triggers growth.
  if (2 * (m_size + 1) > m_entries.size()) {
    // Grows by adding everything again; the engine reserves up front, so this is rare.
    std::vector<Entry> old = std::move(m_entries);
    // Taken out before reserve() clears m_text, because the old entries are only offsets into this
    // text.
    const std::string text = std::move(m_text);
    // Asking for as many ids as there were entries doubles the table, 8 becoming 16, so adding the
    // old ids cannot trigger another growth.
    reserve(m_size + 1 > old.size() ? m_size + 1 : old.size());
    for (const Entry& entry : old)
      if (entry.index >= 0) put(std::string_view(text).substr(entry.at, entry.length), entry.index, true);
  }
  const std::size_t full = IdHash{}(id);
  const auto hash = static_cast<std::uint32_t>(full);
  const std::size_t mask = m_entries.size() - 1;
  // Steps to the next entry and wraps at the end. The loop ends because at least half the entries
  // are free.
  for (std::size_t at = full & mask;; at = (at + 1) & mask) {
    Entry& entry = m_entries[at];
    if (entry.index < 0) {
      // Records the current end of m_text as the id's start, so it must run before the append.
      entry = {hash, static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(id.size()),
               index};
      m_text.append(id);
      ++m_size;
      return;
    }
    // The stored hash rules out nearly all other ids cheaply; the text comparison settles the
    // rest.
    if (entry.hash == hash && idOf(entry) == id) {
      if (replace) entry.index = index;
      return;
    }
  }
}

int IdMap::find(std::string_view id) const {
  // Without entries the mask would wrap round to the largest value and the probe would read
  // outside the table.
  if (m_entries.empty()) return -1;
  const std::size_t full = IdHash{}(id);
  const auto hash = static_cast<std::uint32_t>(full);
  const std::size_t mask = m_entries.size() - 1;
  for (std::size_t at = full & mask;; at = (at + 1) & mask) {
    const Entry& entry = m_entries[at];
    // A free entry ends the search, since put() would have used it for this id. This holds only
    // because single entries are never removed.
    if (entry.index < 0) return -1;
    if (entry.hash == hash && idOf(entry) == id) return entry.index;
  }
}

CompetitionIndex indexCompetition(const std::vector<Angler>& anglers,
                                  const std::vector<Team>& teams) {
  CompetitionIndex index;
  index.anglers = &anglers;
  index.anglerById.reserve(anglers.size());
  for (std::size_t i = 0; i < anglers.size(); ++i)
    index.anglerById.assign(anglers[i].id, static_cast<int>(i));
  // Repeated ids share one entry, so three anglers with ids 7, 7 and 9 give a size of 2 and the
  // flag turns false.
  index.uniqueAnglerIds = index.anglerById.size() == anglers.size();
  index.teamById.reserve(teams.size());
  for (std::size_t t = 0; t < teams.size(); ++t)
    index.teamById.assign(teams[t].id, static_cast<int>(t));
  index.anglerTeam.reserve(anglers.size());
  // Relies on teamById being complete. No teamId and a teamId that matches no team both give -1.
  for (const Angler& angler : anglers)
    index.anglerTeam.push_back(angler.teamId.hasValue() ? index.teamIndex(*angler.teamId) : -1);
  return index;
}

CompetitionIndex indexCompetition(const std::vector<Angler>& anglers, const std::vector<Team>& teams,
                                  const RuleSet& rules) {
  CompetitionIndex index = indexCompetition(anglers, teams);
  index.handicaps.reserve(anglers.size());
  for (const Angler& angler : anglers) index.handicaps.push_back(handicapFraction(rules, &angler));
  // Every id in one block, each angler's and team's pointing into it: a few allocations for the
  // whole field rather than two per id.
  std::size_t count = anglers.size() + teams.size();
  // Makes room for the team ids that match no team: 2 teams and 3 anglers, one naming an unknown
  // team, need 6 strings.
  for (std::size_t i = 0; i < anglers.size(); ++i)
    if (anglers[i].teamId.hasValue() && index.anglerTeam[i] < 0) ++count;
  auto block = std::make_shared<std::vector<std::string>>();
  block->reserve(count);  // never grows, so the pointers into it stay put
  // Each SharedId points at one string but shares ownership of the whole block, which lives until
  // the last of them is gone.
  const auto share = [&](const std::string& id) {
    block->push_back(id);
    return SharedId(std::shared_ptr<const std::string>(block, &block->back()));
  };
  std::vector<SharedId> byTeam;
  byTeam.reserve(teams.size());
  for (const Team& team : teams) byTeam.push_back(share(team.id));
  index.sharedAnglerIds.reserve(anglers.size());
  // Sized with empty entries, so an angler without a teamId keeps an empty one and positions still
  // match the anglers.
  index.sharedTeamIds.resize(anglers.size());
  for (std::size_t i = 0; i < anglers.size(); ++i) {
    index.sharedAnglerIds.push_back(share(anglers[i].id));
    if (!anglers[i].teamId.hasValue()) continue;
    // A teamId naming no team is kept for its angler alone. Of two teams with one id the
    // later is the one found, and both hold the same text.
    const int t = index.anglerTeam[i];
    index.sharedTeamIds[i] = t < 0 ? share(*anglers[i].teamId) : byTeam[static_cast<std::size_t>(t)];
  }
  return index;
}

int CompetitionIndex::anglerIndex(std::string_view id) const {
  return anglerById.find(id);
}

int CompetitionIndex::ownIndex(std::size_t index) const {
  // With unique ids the look-up is skipped. If anglers 0 and 2 share an id, both get 2, the later
  // one.
  return uniqueAnglerIds ? static_cast<int>(index) : anglerIndex((*anglers)[index].id);
}

int CompetitionIndex::teamIndex(std::string_view id) const {
  return teamById.find(id);
}

DayIndex indexDay(const CompetitionDay& day, const CompetitionIndex& competition) {
  const std::size_t count = competition.anglers->size();
  DayIndex index;
  index.day = &day;
  index.competition = &competition;
  // Every array gets one element per angler with a neutral default, so any valid angler index can
  // be read whether or not the day has an entry for him.
  index.catches.assign(count, nullptr);
  index.penalties.assign(count, 0.0);
  index.disqualified.assign(count, 0);
  index.tookOver.assign(count, 0);
  index.takeoverCatch.assign(count, nullptr);
  for (const auto& [id, entry] : day.catches) {
    const int i = competition.anglerIndex(id);
    // Entries for ids outside the competition are left out here; catchOf() still finds them in the
    // day's map.
    if (i >= 0) index.catches[static_cast<std::size_t>(i)] = &entry;
  }
  for (const auto& [id, points] : day.anglerPenalties) {
    const int i = competition.anglerIndex(id);
    // A penalty that is not a finite number counts as 0, so it cannot spoil the totals.
    if (i >= 0) index.penalties[static_cast<std::size_t>(i)] = finiteOrZero(points);
  }
  if (day.disqualified) {
    for (const auto& [id, mark] : *day.disqualified) {
      const int i = competition.anglerIndex(id);
      // An entry may carry a false mark, so its presence alone does not disqualify.
      if (i >= 0) index.disqualified[static_cast<std::size_t>(i)] = mark ? 1 : 0;
    }
  }
  if (day.takeovers) {
    for (const auto& [id, reserve] : *day.takeovers) {
      const int i = competition.anglerIndex(id);
      // An empty reserve id is treated as no takeover.
      if (i < 0 || reserve.empty()) continue;
      index.tookOver[static_cast<std::size_t>(i)] = 1;
      index.takeoverCatch[static_cast<std::size_t>(i)] = day.catches.find(reserve);
    }
  }
  // Only the pegs that fillers repeat are looked up, and a day has few fillers.
  for (const SubZone& subZone : day.subZones)
    for (const Slot& slot : subZone.slots)
      if (slot.kind == SlotKind::Filler && slot.sourcePeg)
        index.anglerOnPeg.emplace(*slot.sourcePeg, std::string_view());
  if (!index.anglerOnPeg.empty()) {
    // One bit of 1024 per wanted peg, from its length and last three letters: most slots are
    // passed over on it without hashing their peg, even on a day with dozens of fillers.
    const auto markOf = [](std::string_view peg) {
      const std::size_t n = peg.size();
      const std::uint64_t last = n > 0 ? static_cast<unsigned char>(peg[n - 1]) : 0;
      const std::uint64_t before = n > 1 ? static_cast<unsigned char>(peg[n - 2]) : 0;
      const std::uint64_t third = n > 2 ? static_cast<unsigned char>(peg[n - 3]) : 0;
      const std::uint64_t h = n ^ (last << 8) ^ (before << 16) ^ (third << 24);
      // Keeps the top 10 bits of the product, a number from 0 to 1023.
      return static_cast<std::size_t>((h * 0x9e3779b97f4a7c15ull) >> 54);
    };
    std::array<std::uint64_t, 16> wantedMarks{};
    const auto marked = [&](std::size_t mark) {
      // The upper bits choose the word and the lower six the bit: mark 200 is bit 8 of word 3.
      return (wantedMarks[mark >> 6] >> (mark & 63)) & 1;
    };
    for (const auto& [peg, angler] : index.anglerOnPeg) {
      const std::size_t mark = markOf(peg);
      wantedMarks[mark >> 6] |= std::uint64_t{1} << (mark & 63);
    }
    for (const SubZone& subZone : day.subZones) {
      for (const Slot& slot : subZone.slots) {
        // The peg first: it lies at the slot's start, the angler's id further on.
        if (!marked(markOf(slot.peg))) continue;
        if (slot.kind != SlotKind::Angler || !slot.anglerId) continue;
        // Different pegs can share a mark, so the map has the final say; a wanted peg is never
        // missed, as its own mark was set.
        const auto wanted = index.anglerOnPeg.find(slot.peg);
        if (wanted != index.anglerOnPeg.end()) wanted->second = *slot.anglerId;
      }
    }
    // Source pegs on which no angler was found still hold the default view with its null data;
    // removing them means a peg in the map always has an angler.
    std::erase_if(index.anglerOnPeg, [](const auto& entry) { return entry.second.data() == nullptr; });
  }
  return index;
}

const Catch* DayIndex::catchOf(int index, std::string_view id) const {
  return index >= 0 ? catches[static_cast<std::size_t>(index)] : day->catches.find(id);
}

bool DayIndex::isDisqualified(int index, std::string_view id) const {
  return index >= 0 ? disqualified[static_cast<std::size_t>(index)] != 0
                    : day->isDisqualified(id);
}

// Sets reserveCatch on both paths, to null when there is no catch, so the caller need not
// initialise it.
bool DayIndex::takeover(int index, std::string_view id, const Catch*& reserveCatch) const {
  if (index >= 0) {
    reserveCatch = takeoverCatch[static_cast<std::size_t>(index)];
    return tookOver[static_cast<std::size_t>(index)] != 0;
  }
  const std::string* reserve = day->takeoverOf(id);
  reserveCatch = reserve ? day->catches.find(*reserve) : nullptr;
  return reserve != nullptr;
}

double DayIndex::anglerPenalty(int index, std::string_view id) const {
  if (index >= 0) return penalties[static_cast<std::size_t>(index)];
  const double* points = day->anglerPenalties.find(id);
  // Cleans the value just as indexDay() does, so both paths treat a non-finite penalty alike.
  return points ? finiteOrZero(*points) : 0.0;
}

}  // namespace kelvora
