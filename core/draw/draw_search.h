// Pieces shared by the bank and feeder draws: the attempts loop and team orders as indexes.
#pragma once

#include "core/draw/draw_issue.h"
#include "core/model/competition.h"
#include "core/model/random_source.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// Up to 20 attempts; an attempt is kept when it has strictly fewer findings than the best so far,
// so the earlier of two equal ones stays, and the search stops once the best has none.
DrawOrder bestOfAttempts(const std::function<DrawOrder()>& attempt,
                         const std::function<std::size_t(const DrawOrder&)>& findings);

// The indexes 0 to order.size() − 1, shuffled, written over `order`.
void shuffleIndexes(std::vector<std::size_t>& order, const RandomSource& random);

// Findings as a check finds them: kept, or only counted when the search needs no more, so the
// search and the screen share one check without building thousands of findings per draw.
class FindingSink {
 public:
  explicit FindingSink(std::vector<DrawIssue>* keep) : m_keep(keep) {}

  template <class Make>
  void add(const Make& make) {
    ++m_count;
    if (m_keep) m_keep->push_back(make());
  }
  std::size_t count() const { return m_count; }

 private:
  std::vector<DrawIssue>* m_keep;
  std::size_t m_count = 0;
};

// The ids at the given indexes, in that order.
std::vector<std::string> idsAt(const std::vector<std::string>& ids,
                               const std::vector<std::size_t>& order);

}  // namespace kelvora
