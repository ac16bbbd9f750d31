// The save's merge as commitEdit runs it, for the benchmarks: the copies commitEdit makes before
// the merge (the stored copy read, the edited record handed over) are not the merge's cost.
#pragma once

#include "data/sync/edit_merge.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

namespace kelvora::bench {

// The merge's own copy of the edited record, made outside the timing.
inline CompetitionRecord handedOver(benchmark::State& state, const CompetitionRecord& edited) {
  state.PauseTiming();
  CompetitionRecord copy = edited;
  state.ResumeTiming();
  return copy;
}

// One save of the edit over a stored copy equal to the base, as while the scorer goes on: the
// result is the next save's base.
inline CompetitionRecord saveOverBase(benchmark::State& state, EditMerger& merger,
                                      const CompetitionRecord& base, const CompetitionRecord& edited) {
  EditChanges edit = merger.changes(base, edited);
  state.PauseTiming();
  const std::optional<CompetitionRecord> stored = base;
  state.ResumeTiming();
  return merger.merge(edit, base, handedOver(state, edited), stored);
}

// The screen takes the saved record for its own once the save's answer comes, as the competition
// document does when nothing was typed meanwhile: after the keystroke's frame, so outside the
// timing. The saved record carries the order numbers the save gave its entries, and becomes the
// next save's base: the old base goes then, as commitEdit's copy of it goes with the answer.
template <class Reshow>
void takeSaved(benchmark::State& state, CompetitionRecord& base, CompetitionRecord& screenCopy,
               CompetitionRecord saved, Reshow reshow) {
  state.PauseTiming();
  screenCopy = saved;
  base = std::move(saved);
  reshow();
  state.ResumeTiming();
}

}  // namespace kelvora::bench
