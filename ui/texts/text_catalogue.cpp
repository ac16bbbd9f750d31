/*
 * Looks texts up in the generated rows by position, and turns a spelled key back into its position
 * through a hash built from the same rows. Callers get new QStrings decoded from the table's
 * bytes.
 */
#include "ui/texts/text_catalogue.h"

#include "ui/texts/text_catalogue_data.h"

#include <QHash>

namespace kelvora {

namespace {

// The enum value is the index, so the rows must stand in the order of TextKey.
const CatalogueRow& row(TextKey key) {
  return kCatalogueRows[static_cast<std::size_t>(key)];
}

const QHash<QString, TextKey>& keysByName() {
  // Built on the first lookup by name, then shared by later ones.
  static const QHash<QString, TextKey> keys = [] {
    QHash<QString, TextKey> map;
    map.reserve(static_cast<qsizetype>(kTextKeyCount));
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
      map.insert(QString::fromLatin1(kCatalogueRows[i].key), static_cast<TextKey>(i));
    }
    return map;
  }();
  return keys;
}

}  // namespace

QString textKeyName(TextKey key) {
  return QString::fromLatin1(row(key).key);
}

std::optional<TextKey> findTextKey(QStringView name) {
  const auto& keys = keysByName();
  const auto it = keys.constFind(name.toString());
  if (it == keys.constEnd()) return std::nullopt;
  return *it;
}

QString catalogueText(TextKey key, Language lang) {
  const CatalogueRow& r = row(key);
  return QString::fromUtf8(lang == Language::en ? r.en : r.af);
}

LocalText catalogueEntry(TextKey key) {
  const CatalogueRow& r = row(key);
  return {QString::fromUtf8(r.af), QString::fromUtf8(r.en)};
}

}  // namespace kelvora
