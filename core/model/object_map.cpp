/*
 * Recognises and orders the keys a browser treats as array indexes, and runs the hash table
 * through which ObjectMap finds entries. Slots keep the hash beside the position, so they can be
 * placed again without the keys. ObjectMap changes its entries first, then calls shiftFrom and
 * add, or remove.
 */
#include "core/model/object_map.h"

#include <functional>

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

std::uint32_t KeyIndex::hashKey(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void KeyIndex::add(std::uint32_t hash, std::size_t position) {
  // At least half the slots stay free, so a probe always ends: 32 slots take 16 entries, and the
  // 17th doubles them.
  if ((m_used + 1) * 2 > m_slots.size()) grow();
  const std::size_t mask = m_slots.size() - 1;
  std::size_t at = hash & mask;
  while (m_slots[at].position != 0) at = (at + 1) & mask;
  m_slots[at] = {hash, static_cast<std::uint32_t>(position + 1)};
  ++m_used;
}

void KeyIndex::reserve(std::size_t count) {
  std::size_t size = std::max<std::size_t>(32, m_slots.size());
  while (size < count * 2) size *= 2;
  if (size == m_slots.size()) return;
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(size, Slot{});
  m_used = 0;
  for (const Slot& slot : old)
    if (slot.position != 0) add(slot.hash, slot.position - 1);
}

void KeyIndex::grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(std::max<std::size_t>(32, old.size() * 2), Slot{});
  m_used = 0;
  for (const Slot& slot : old)
    if (slot.position != 0) add(slot.hash, slot.position - 1);
}

void KeyIndex::shiftFrom(std::size_t position) {
  // Stored positions are one higher, so this includes the entry at position itself; the new entry
  // is added afterwards, or it would move too.
  for (Slot& slot : m_slots)
    if (slot.position > position) ++slot.position;
}

void KeyIndex::remove(std::size_t position) {
  // Open addressing cannot simply blank a slot; the others are put in again, moved forward.
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(old.size(), Slot{});
  m_used = 0;
  for (const Slot& slot : old) {
    if (slot.position == 0 || slot.position == position + 1) continue;
    // After erasing position 3, a stored 6 (position 5) goes in again as position 4.
    add(slot.hash, slot.position > position + 1 ? slot.position - 2 : slot.position - 1);
  }
}

}  // namespace kelvora
