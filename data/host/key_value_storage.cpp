#include "data/host/key_value_storage.h"

namespace kelvora {

std::optional<QString> MemoryKeyValueStorage::getItem(const QString& key) const {
  const auto it = m_items.constFind(key);
  if (it == m_items.constEnd()) return std::nullopt;
  return *it;
}

bool MemoryKeyValueStorage::setItem(const QString& key, const QString& value) {
  m_items.insert(key, value);
  return true;
}

bool MemoryKeyValueStorage::removeItem(const QString& key) {
  m_items.remove(key);
  return true;
}

}  // namespace kelvora
