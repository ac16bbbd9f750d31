// Teams, anglers and heavy fish stay in the order they were entered on every client, through any
// run of saves: each save numbers a new entry after every number the server holds, whichever way
// the save compares and merges the records.
#include "data/sync/change_map.h"
#include "data/sync/edit_merge.h"

#include "support/sync_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

// The ids of the three lists, in list order.
struct ListIds {
  std::vector<std::string> teams;
  std::vector<std::string> anglers;
  std::vector<std::string> heavyFish;
};

template <class Item>
std::vector<std::string> idsIn(const std::vector<Item>& items) {
  std::vector<std::string> ids;
  for (const Item& item : items) ids.push_back(item.id);
  return ids;
}

ListIds listIdsOf(const CompetitionRecord& record) {
  const Competition& k = record.competition;
  return {idsIn(k.teams), idsIn(k.anglers),
          k.heavyFish ? idsIn(*k.heavyFish) : std::vector<std::string>{}};
}

std::string listIdsText(const ListIds& lists) {
  std::string out;
  for (const auto* list : {&lists.teams, &lists.anglers, &lists.heavyFish}) {
    for (const auto& id : *list) out += id + ' ';
    out += "| ";
  }
  return out;
}

std::string changesText(const std::vector<ChangeItem>& changes) {
  std::string out;
  for (const auto& change : changes) out += change.key + '=' + toJsonText(change.value) + '\n';
  return out;
}

std::string mergedText(const CompetitionRecord& record, const std::vector<ChangeItem>& changes) {
  return toJsonText(record.toJson()) + '\n' + changesText(changes);
}

// What a scorer does to the lists between two saves, at random: entries added anywhere in their
// list, removed, moved, renamed or reweighed.
class ListEditor {
 public:
  explicit ListEditor(unsigned seed) : m_random(seed) {}

  void edit(CompetitionRecord& record) {
    Competition& k = record.competition;
    if (!k.heavyFish) k.heavyFish.emplace();
    const int edits = pick(3) + 1;
    for (int i = 0; i < edits; ++i) {
      switch (pick(3)) {
        case 0: editList(k.teams, "team"); break;
        case 1: editList(k.anglers, "angler"); break;
        default: editList(*k.heavyFish, "heavy"); break;
      }
    }
  }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  void rename(Team& team) { team.name += "'"; }
  void rename(Angler& angler) { angler.name += "'"; }
  void rename(HeavyFish& fish) { fish.weightKg += 0.5; }

  template <class Item>
  void editList(std::vector<Item>& items, const char* kind) {
    const int size = static_cast<int>(items.size());
    const int what = pick(10);
    if (what < 4 || size == 0) {
      Item added;
      added.id = std::string(kind) + "-" + std::to_string(++m_added);
      items.insert(items.begin() + pick(size + 1), added);
    } else if (what < 6) {
      items.erase(items.begin() + pick(size));
    } else if (what < 8) {
      std::swap(items[static_cast<std::size_t>(pick(size))], items.back());
    } else {
      rename(items[static_cast<std::size_t>(pick(size))]);
    }
  }

  std::mt19937 m_random;
  int m_added = 0;
};

// The entries in the order they were entered, after a save of the edited record: those entered
// before that are still there, then the save's new ones in list order, which is all that tells
// apart entries added in one save.
std::vector<std::string> enteredAfter(const std::vector<std::string>& before,
                                      const std::vector<std::string>& now) {
  std::vector<std::string> entered;
  for (const auto& id : before)
    if (std::find(now.begin(), now.end(), id) != now.end()) entered.push_back(id);
  for (const auto& id : now)
    if (std::find(before.begin(), before.end(), id) == before.end()) entered.push_back(id);
  return entered;
}

ListIds enteredAfter(const ListIds& before, const CompetitionRecord& edited) {
  const ListIds now = listIdsOf(edited);
  return {enteredAfter(before.teams, now.teams), enteredAfter(before.anglers, now.anglers),
          enteredAfter(before.heavyFish, now.heavyFish)};
}

void weighACatch(CompetitionRecord& record, int step) {
  auto& catches = record.competition.days.at(0).catches;
  Catch weighed = catches.begin()->second;
  weighed.weightKg = 0.25 * step;
  catches.set(catches.begin()->first, weighed);
}

// Runs of saves as the competition screen makes them: each over the last merged record, or, when
// the scorer typed on while a save ran, over the record that save took, which learns the numbers
// the save gave. Every save must queue what comparing the whole maps queues, order numbers
// included, and a second client rebuilding the server's map must list every entry in the order
// it was entered.
TEST(EntryOrder, EverySaveKeepsTheEntryOrderForTheNextClient) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ListEditor editor(seed);
    std::mt19937 turns(seed * 7919);
    const CompetitionRecord created = test::sampleRecord();
    ListIds entered = listIdsOf(created);
    ChangeMap server = flattenRecord(created);  // a new record goes up whole
    CompetitionRecord base = created;
    CompetitionRecord edited = created;
    std::optional<CompetitionRecord> stored = created;
    EditMerger merger;
    for (int step = 1; step <= 15; ++step) {
      SCOPED_TRACE("save " + std::to_string(step));
      if (step % 4 == 0) {
        weighACatch(edited, step);
      } else {
        editor.edit(edited);
      }
      entered = enteredAfter(entered, edited);

      const ChangeMap baseMap = flattenRecord(base);
      const std::vector<ChangeItem> whole = diffChangeMaps(baseMap, flattenRecord(edited, &baseMap));
      const CompetitionRecord expected = mergeEdit(baseMap, whole, base, edited, stored);
      EditChanges edit = merger.changes(base, edited);
      const CompetitionRecord merged = merger.merge(edit, base, edited, stored);
      ASSERT_EQ(mergedText(merged, edit.changes), mergedText(expected, whole));

      server = applyChanges(server, edit.changes);
      const auto viewer = rebuildRecord(created.id, server, "now");
      ASSERT_TRUE(viewer);
      ASSERT_EQ(listIdsText(listIdsOf(*viewer)), listIdsText(entered));

      stored = merged;
      if (std::uniform_int_distribution<int>(0, 2)(turns) == 0) {
        // Typed on while the save ran: the next save starts from the record it took.
        base = edited;
        adoptOrderNumbers(base, merged);
      } else {
        base = merged;
        edited = merged;
      }
    }
  }
}

}  // namespace
}  // namespace kelvora
