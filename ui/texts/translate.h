// The text function: a catalogue text in one language with its {name} placeholders filled.
#pragma once

#include "data/host/user_text.h"
#include "ui/texts/text_key.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

enum class Language { af, en };

// One placeholder value: a text, a number (written in plain decimal form, 0 as "0") or null
// (written as nothing, like an absent value).
class TextArg {
public:
  TextArg(std::nullptr_t) {}
  TextArg(const QString& text) : m_text(text) {}
  TextArg(double number);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  TextArg(T number) : TextArg(static_cast<long long>(number), IntegerTag{}) {}

  // The text that replaces the placeholder; null gives "".
  QString text() const { return m_text.value_or(QString()); }
  bool isNull() const { return !m_text.has_value(); }

private:
  struct IntegerTag {};
  TextArg(long long number, IntegerTag);
  std::optional<QString> m_text;
};

struct TextParam {
  std::string_view name;  // ASCII: letters, digits and underscores
  TextArg value;
};

// Fills every {name} in text (a name of ASCII letters, digits and underscores) from params, left
// to right in one pass: inserted values are not searched again, a name without a value gives "",
// braces around anything else stay, and params the text does not use are ignored.
QString fillPlaceholders(QStringView text, const TextParam* params, std::size_t count);

// Prefixes of the keys built from stored values: prefix + value is the catalogue key.
enum class ValueFamily { tieBreaker, facet, official, medal, rankBy, tableOrder, colours, lineClass };
QString valueFamilyPrefix(ValueFamily family);

// t(key, params) of one language. Cheap to copy; made afresh wherever the language may change.
class Translate {
public:
  explicit Translate(Language lang) : m_lang(lang) {}

  Language language() const { return m_lang; }

  QString operator()(TextKey key, std::initializer_list<TextParam> params = {}) const;
  QString operator()(TextKey key, const std::vector<TextParam>& params) const;

  // A key known only at run time (a finding's message key, a tab id). A key that is not in the
  // catalogue comes back as the key itself, so a screen shows something rather than nothing.
  QString operator()(QStringView key, std::initializer_list<TextParam> params = {}) const;

  // The text of a stored value of one of the value families, e.g. tb_ + "totalWeight".
  QString value(ValueFamily family, QStringView storedValue) const;

private:
  Language m_lang;
};

Translate makeTranslator(Language lang);

// A catalogue text with the words of the library, system or server that failed as its detail, in
// brackets before a closing full stop: "Die werkboek is beskadig (zip error)." No detail, no
// brackets.
QString withDetail(const QString& text, const QString& detail);

// The text of a key known at run time with the detail in its {detail}, or after it as above when
// the text has no place for it.
QString textWithDetail(const Translate& t, QStringView key, const QString& detail);

// A sentence the layers below carried as a key and its values, in the interface language; the
// English one they gave with it where there is none (or the catalogue does not know its key).
QString inLanguage(const Translate& t, const std::optional<UserText>& text, const QString& english);

}  // namespace kelvora
