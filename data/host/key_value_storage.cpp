/*
 * Keeps texts under text keys, either in memory alone or mirrored in one JSON file. The file
 * variant reads its file once, on construction, and answers lookups from a hash. A change is made
 * on a copy of the hash, which is written out and replaces the hash only after the write
 * succeeded, so a failed write leaves the visible entries as they were. readJsonObject works on
 * either variant and parses the text of a single entry.
 */
#include "data/host/key_value_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace kelvora {

Json readJsonObject(const KeyValueStorage& storage, const QString& key) {
  const std::optional<QString> text = storage.getItem(key);
  if (!text) return Json::object();
  try {
    Json object = parseJson(text->toStdString());
    if (object.is_object()) return object;
  } catch (const JsonError&) {
  }
  return Json::object();
}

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

FileKeyValueStorage::FileKeyValueStorage(QString filePath) : m_filePath(std::move(filePath)) {
  load();
}

void FileKeyValueStorage::load() {
  QFile file(m_filePath);
  if (!file.exists()) return;
  // A file that cannot be opened, does not parse or has no object at its root leaves readable
  // false and is moved aside below.
  bool readable = file.open(QIODevice::ReadOnly);
  if (readable) {
    const QByteArray text = file.readAll();
    file.close();
    try {
      const Json object = parseJson(std::string_view(text.constData(), size_t(text.size())));
      readable = object.is_object();
      if (readable) {
        for (const auto& [key, value] : object.items()) {
          // Of {"a":"x","b":3} only a is loaded; save writes just what the hash holds, so the next
          // change leaves b out of the file.
          if (!value.is_string()) continue;
          m_items.insert(QString::fromStdString(key),
                         QString::fromStdString(value.get<std::string>()));
        }
      }
    } catch (const JsonError&) {
      readable = false;
    }
  }
  if (readable) return;
  // Keep what could not be read for a person to look at; the next write starts a fresh file.
  m_items.clear();
  QString aside = m_filePath + QStringLiteral(".unreadable");
  // Tries .unreadable, then .unreadable-2, .unreadable-3 and so on, so files set aside earlier
  // keep their names.
  for (int n = 2; QFile::exists(aside); ++n) {
    aside = m_filePath + QStringLiteral(".unreadable-") + QString::number(n);
  }
  if (QFile::rename(m_filePath, aside)) m_setAsidePath = aside;
}

bool FileKeyValueStorage::save(const QHash<QString, QString>& items) const {
  // Sorted keys keep the file stable between writes.
  QStringList keys = items.keys();
  std::sort(keys.begin(), keys.end());
  Json object = Json::object();
  for (const QString& key : keys) object[key.toStdString()] = items.value(key).toStdString();
  const std::string text = toJsonText(object, 2);

  if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) return false;
  // QSaveFile writes to a temporary file that commit renames over the real one; until then the
  // previous contents stay in place.
  QSaveFile file(m_filePath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<QString> FileKeyValueStorage::getItem(const QString& key) const {
  const auto it = m_items.constFind(key);
  if (it == m_items.constEnd()) return std::nullopt;
  return *it;
}

bool FileKeyValueStorage::setItem(const QString& key, const QString& value) {
  QHash<QString, QString> next = m_items;
  next.insert(key, value);
  if (!save(next)) return false;
  m_items = std::move(next);
  return true;
}

bool FileKeyValueStorage::removeItem(const QString& key) {
  // Removing an absent key succeeds without touching the disk.
  if (!m_items.contains(key)) return true;
  QHash<QString, QString> next = m_items;
  next.remove(key);
  if (!save(next)) return false;
  m_items = std::move(next);
  return true;
}

}  // namespace kelvora
