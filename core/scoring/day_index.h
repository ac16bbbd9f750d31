// Lookups built once per computation, so that scoring a slot never scans the record's maps and
// hashes an id at most once: the anglers and teams by id, and per day every angler's catch,
// penalty, disqualification and takeover by the angler's index.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"
#include "core/model/rule_set.h"
#include "core/scoring/shared_id.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora {

// A hash of an id from its length and up to three 8-byte words of it: ids are mostly UUIDs,
// hashed thousands of times per computation, and a collision only costs a comparison.
struct IdHash {
  std::size_t operator()(std::string_view id) const noexcept;
};

// Ids to indexes in one open-addressed array: a look-up is one hash, a probe or two within a
// cache line and one comparison, without the nodes a standard map would chase. The map keeps its
// own copy of the ids, side by side, so that the comparison reads memory the map already holds
// rather than the scattered records the ids came from.
class IdMap {
 public:
  // Sizes the table for `count` ids; every id is then added with assign().
  void reserve(std::size_t count);
  // Adds the id, or gives an id already there the new index.
  void assign(std::string_view id, int index) { put(id, index, true); }
  // Adds the id unless it is there already; then its first index stays.
  void add(std::string_view id, int index) { put(id, index, false); }
  int find(std::string_view id) const;  // -1 when the id is not there
  std::size_t size() const { return m_size; }

 private:
  struct Entry {
    std::uint32_t hash = 0;    // the id's hash, cut to keep the entry at 16 bytes
    std::uint32_t at = 0;      // where the id starts in m_text
    std::uint32_t length = 0;
    int index = -1;  // -1 marks a free entry
  };
  std::string_view idOf(const Entry& entry) const {
    return std::string_view(m_text).substr(entry.at, entry.length);
  }
  void put(std::string_view id, int index, bool replace);

  std::vector<Entry> m_entries;  // a power of two in size, at most half used
  std::string m_text;            // every id added, one after the other
  std::size_t m_size = 0;
};

struct CompetitionIndex {
  const std::vector<Angler>* anglers = nullptr;
  IdMap anglerById;  // of two anglers with one id, the later
  IdMap teamById;    // likewise
  std::vector<int> anglerTeam;  // per angler: the index of the team his teamId names, or -1

  bool uniqueAnglerIds = true;  // then the angler at index i is the one his id finds
  std::vector<double> handicaps;  // per angler under the rules scored; empty when not worked out
  // Per angler: his id and his teamId for the slot results to share; empty when not made.
  std::vector<SharedId> sharedAnglerIds;
  std::vector<SharedId> sharedTeamIds;

  int anglerIndex(std::string_view id) const;  // -1 when no angler has that id
  // The index the id of the angler at `index` finds: `index` itself unless ids repeat.
  int ownIndex(std::size_t index) const;
  int teamIndex(std::string_view id) const;    // -1 when no team has that id
  const Angler& angler(int index) const { return (*anglers)[static_cast<std::size_t>(index)]; }
};

// The index views the lists; it must not outlive them.
CompetitionIndex indexCompetition(const std::vector<Angler>& anglers, const std::vector<Team>& teams);
// The same with every angler's handicap worked out once, rather than once for each of his slots,
// and his ids made once for all of them to share.
CompetitionIndex indexCompetition(const std::vector<Angler>& anglers, const std::vector<Team>& teams,
                                  const RuleSet& rules);

struct DayIndex {
  const CompetitionDay* day = nullptr;
  const CompetitionIndex* competition = nullptr;
  std::vector<const Catch*> catches;        // by angler index
  std::vector<double> penalties;            // by angler index; 0 when none was entered
  std::vector<char> disqualified;           // by angler index
  std::vector<char> tookOver;               // by angler index: a reserve took over from him
  std::vector<const Catch*> takeoverCatch;  // by angler index: that reserve's catch, if any
  std::unordered_map<std::string_view, std::string_view> anglerOnPeg;  // filler sources only

  // By index when the angler is in the competition, else from the day's own maps.
  const Catch* catchOf(int index, std::string_view id) const;
  bool isDisqualified(int index, std::string_view id) const;
  // Whether a reserve took over, and his catch (null when none was entered).
  bool takeover(int index, std::string_view id, const Catch*& reserveCatch) const;
  double anglerPenalty(int index, std::string_view id) const;
};

// The index views the day; it must not outlive the day or the competition index.
DayIndex indexDay(const CompetitionDay& day, const CompetitionIndex& competition);

}  // namespace kelvora
