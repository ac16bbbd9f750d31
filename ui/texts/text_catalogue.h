// The bilingual text catalogue, fixed at build time from text_catalogue.tsv.
#pragma once

#include "ui/texts/text_key.h"
#include "ui/texts/translate.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kelvora {

// A text in both languages; both are always present.
struct LocalText {
  QString af;
  QString en;
  const QString& in(Language lang) const { return lang == Language::en ? en : af; }
};

// The key as the catalogue spells it, e.g. "confirmDelete".
QString textKeyName(TextKey key);

// The key spelled so, if the catalogue has it.
std::optional<TextKey> findTextKey(QStringView name);

// The raw text of a key in one language, placeholders unfilled.
QString catalogueText(TextKey key, Language lang);
LocalText catalogueEntry(TextKey key);

}  // namespace kelvora
