// The application's "local storage": settings and the no-host stores live here under kelvora.*
// keys.
#pragma once

#include "core/model/json.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kelvora {

class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;
  virtual std::optional<QString> getItem(const QString& key) const = 0;
  // Returns false when the value could not be kept (for example the file could not be written).
  virtual bool setItem(const QString& key, const QString& value) = 0;
  virtual bool removeItem(const QString& key) = 0;
};

// The entry's text as a JSON object; a missing entry, or one that is not a JSON object, gives the
// empty object.
Json readJsonObject(const KeyValueStorage& storage, const QString& key);

// Kept in memory only; for tests and for runs where nothing may be written.
class MemoryKeyValueStorage : public KeyValueStorage {
 public:
  std::optional<QString> getItem(const QString& key) const override;
  bool setItem(const QString& key, const QString& value) override;
  bool removeItem(const QString& key) override;

 private:
  QHash<QString, QString> m_items;
};

// One JSON object of texts in a file, rewritten whole and atomically on every change. A file that
// cannot be read as such is moved aside (kept, never overwritten) and the storage starts empty.
class FileKeyValueStorage : public KeyValueStorage {
 public:
  explicit FileKeyValueStorage(QString filePath);

  std::optional<QString> getItem(const QString& key) const override;
  bool setItem(const QString& key, const QString& value) override;
  bool removeItem(const QString& key) override;

  const QString& filePath() const { return m_filePath; }
  // Where an unreadable file was moved at load, or empty.
  const QString& setAsidePath() const { return m_setAsidePath; }

 private:
  void load();
  bool save(const QHash<QString, QString>& items) const;

  QString m_filePath;
  QString m_setAsidePath;
  QHash<QString, QString> m_items;
};

}  // namespace kelvora
