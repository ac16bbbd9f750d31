#include "devserver/connection_slots.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kelvora::test {

bool ConnectionSlots::take(int fd, std::uint32_t address) {
  std::lock_guard lock(m_mutex);
  std::size_t ofAddress = 0;
  for (const auto& [other, slot] : m_slots)
    if (!slot.cut && slot.address == address) ++ofAddress;
  if (ofAddress >= m_perAddress) {
    const int room = victim(&address);
    if (room < 0) return false;
    cut(room);
  }
  if (m_live >= m_total) {
    const int room = victim(nullptr);
    if (room < 0) return false;
    cut(room);
  }
  m_slots[fd] = Slot{address, Phase::Reading, Clock::now(), false};
  ++m_live;
  return true;
}

int ConnectionSlots::victim(const std::uint32_t* address) const {
  int chosen = -1;
  const Slot* best = nullptr;
  for (const auto& [fd, slot] : m_slots) {
    if (slot.cut || slot.phase == Phase::Answering || (address && slot.address != *address))
      continue;
    // One that has had its answer goes before one still sending; then the longest silent.
    const bool better = !best ||
                        (slot.phase == Phase::Lingering) > (best->phase == Phase::Lingering) ||
                        ((slot.phase == Phase::Lingering) == (best->phase == Phase::Lingering) &&
                         slot.lastHeard < best->lastHeard);
    if (better) {
      best = &slot;
      chosen = fd;
    }
  }
  return chosen;
}

void ConnectionSlots::cut(int fd) {
  Slot& slot = m_slots.at(fd);
  // The connection's own thread sees the end of its stream and releases the slot.
  ::shutdown(fd, SHUT_RDWR);
  slot.cut = true;
  --m_live;
}

void ConnectionSlots::heard(int fd) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_slots.find(fd); it != m_slots.end()) it->second.lastHeard = Clock::now();
}

void ConnectionSlots::setPhase(int fd, Phase phase) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_slots.find(fd); it != m_slots.end()) {
    it->second.phase = phase;
    it->second.lastHeard = Clock::now();
  }
}

void ConnectionSlots::release(int fd) {
  std::lock_guard lock(m_mutex);
  // Closed under the lock: its number cannot come back from accept while it is still listed.
  ::close(fd);
  if (auto it = m_slots.find(fd); it != m_slots.end()) {
    if (!it->second.cut) --m_live;
    m_slots.erase(it);
  }
  // Under the lock too: the waiter may destroy the table as soon as it sees it empty.
  m_released.notify_all();
}

void ConnectionSlots::cutAllAndWait() {
  std::unique_lock lock(m_mutex);
  for (auto& [fd, slot] : m_slots)
    if (!slot.cut) cut(fd);
  m_released.wait(lock, [this] { return m_slots.empty(); });
}

}  // namespace kelvora::test
