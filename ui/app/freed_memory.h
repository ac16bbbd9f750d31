// The allocator keeps what a closed screen or a hidden tab freed for the process, scattered among
// what is still in use, so the resident size would only ever grow through a long day. Once that
// work is done, the free pages go back to the system.
#pragma once

#include "data/host/clock.h"

#include <memory>

namespace kelvora {

class FreedMemory {
 public:
  explicit FreedMemory(Clock& clock);

  // Hands the free pages back once the current work, and the deletions it left for later, are
  // done; calls that come meanwhile make one.
  void handBackSoon();

 private:
  std::unique_ptr<Timer> m_timer;
};

}  // namespace kelvora
