// The live connections of the reference server's listener: how many each client address holds,
// and which are still sending their request and since when they have been silent. When the table
// or an address is full, a connection that lingers after its answer, else the one silent longest
// while sending its request, is cut to make room: clients that announce a request and stall can
// no longer shut everyone else out. Connections being answered are never cut.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace kelvora::test {

class ConnectionSlots {
 public:
  enum class Phase { Reading, Answering, Lingering };

  ConnectionSlots(std::size_t total, std::size_t perAddress)
      : m_total(total), m_perAddress(perAddress) {}

  // Takes a slot for the new connection, cutting another to make room when the table or its
  // address is full; false when no slot can be had.
  bool take(int fd, std::uint32_t address);
  // Bytes of the request arrived: the connection is not silent.
  void heard(int fd);
  void setPhase(int fd, Phase phase);
  // Closes the connection and frees its slot.
  void release(int fd);
  // Cuts every connection and waits until each has released its slot.
  void cutAllAndWait();

 private:
  using Clock = std::chrono::steady_clock;
  struct Slot {
    std::uint32_t address = 0;
    Phase phase = Phase::Reading;
    Clock::time_point lastHeard;
    bool cut = false;  // shut down to make room; its thread releases it
  };

  // The connection to cut for room, among those of `address` (or all when nullptr); -1 for none.
  int victim(const std::uint32_t* address) const;
  void cut(int fd);

  std::size_t m_total;
  std::size_t m_perAddress;
  std::mutex m_mutex;
  std::condition_variable m_released;
  std::map<int, Slot> m_slots;
  std::size_t m_live = 0;  // slots not cut
};

}  // namespace kelvora::test
