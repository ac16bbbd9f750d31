/*
 * Turns a key and its values into a finished sentence. Translate fetches the raw text in its
 * language from the catalogue and hands it to fillPlaceholders, which puts in the values that
 * TextArg has already turned into text. Keys known only as strings go through findTextKey first,
 * and the last helpers build on this to add a failure's detail or fall back to English.
 */
#include "ui/texts/translate.h"

#include "core/model/json.h"
#include "ui/texts/text_catalogue.h"

#include <charconv>
#include <cmath>

namespace kelvora {

namespace {

bool isNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_';
}

// Searches in order, so the first of two params with the same name wins; null means that none
// matches.
const TextParam* findParam(QStringView name, const TextParam* params, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view wanted = params[i].name;
    if (static_cast<std::size_t>(name.size()) != wanted.size()) continue;
    if (QLatin1StringView(wanted.data(), static_cast<qsizetype>(wanted.size())) == name) {
      return &params[i];
    }
  }
  return nullptr;
}

}  // namespace

TextArg::TextArg(double number) {
  // As the browser writes a number: NaN and the infinities by name, the rest shortest round-trip.
  if (std::isnan(number)) {
    m_text = QStringLiteral("NaN");
  } else if (std::isinf(number)) {
    m_text = number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  } else {
    m_text = QString::fromStdString(formatJsNumber(number));
  }
}

TextArg::TextArg(long long number, IntegerTag) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room. It writes no closing null, hence the length taken from result.ptr.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  m_text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString fillPlaceholders(QStringView text, const TextParam* params, std::size_t count) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (text[i] == u'{') {
      qsizetype end = i + 1;
      while (end < n && isNameChar(text[end])) ++end;
      // Without a name and its closing brace only the opening brace is copied, and the scan goes
      // on right after it: "{{word}" keeps its first brace and still fills {word}.
      if (end > i + 1 && end < n && text[end] == u'}') {
        if (const TextParam* param = findParam(text.sliced(i + 1, end - i - 1), params, count)) {
          out += param->value.text();
        }
        i = end + 1;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

QString valueFamilyPrefix(ValueFamily family) {
  switch (family) {
    case ValueFamily::tieBreaker: return QStringLiteral("tb_");
    case ValueFamily::facet: return QStringLiteral("facet_");
    case ValueFamily::official: return QStringLiteral("official_");
    case ValueFamily::medal: return QStringLiteral("medal_");
    case ValueFamily::rankBy: return QStringLiteral("rank_");
    case ValueFamily::tableOrder: return QStringLiteral("order_");
    case ValueFamily::colours: return QStringLiteral("colours_");
    case ValueFamily::lineClass: return QStringLiteral("line_");
  }
  // Reached only by a value outside the enum; with no default case the compiler can warn about a
  // family left out above.
  return {};
}

QString Translate::operator()(TextKey key, std::initializer_list<TextParam> params) const {
  return fillPlaceholders(catalogueText(key, m_lang), params.begin(), params.size());
}

QString Translate::operator()(TextKey key, const std::vector<TextParam>& params) const {
  return fillPlaceholders(catalogueText(key, m_lang), params.data(), params.size());
}

QString Translate::operator()(QStringView key, std::initializer_list<TextParam> params) const {
  if (const auto known = findTextKey(key)) return (*this)(*known, params);
  return key.toString();
}

// A stored value the catalogue lacks comes back with its prefix: medal and "x" give "medal_x".
QString Translate::value(ValueFamily family, QStringView storedValue) const {
  QString key = valueFamilyPrefix(family);
  key.append(storedValue);
  return (*this)(QStringView(key));
}

Translate makeTranslator(Language lang) {
  return Translate(lang);
}

QString withDetail(const QString& text, const QString& detail) {
  const QString shown = detail.trimmed();
  if (shown.isEmpty()) return text;
  // The closing stop moves behind the bracket: "Failed." with " disk full " gives "Failed (disk
  // full)."
  const bool stop = text.endsWith(QLatin1Char('.'));
  return (stop ? text.chopped(1) : text) + QStringLiteral(" (") + shown + QLatin1Char(')') +
         (stop ? QStringLiteral(".") : QString());
}

QString textWithDetail(const Translate& t, QStringView key, const QString& detail) {
  const QString filled = t(key, {{"detail", detail}});
  // Both fillings are equal when the text has no {detail}, when the key is unknown, or when the
  // detail is empty; withDetail then appends the detail, or nothing if it is empty.
  return filled == t(key) ? withDetail(filled, detail) : filled;
}

QString inLanguage(const Translate& t, const std::optional<UserText>& text,
                   const QString& english) {
  if (!text) return english;
  // Looked up here because Translate would answer an unknown key with its name, hiding the English
  // sentence.
  const std::optional<TextKey> key = findTextKey(text->key);
  if (!key) return english;
  std::vector<TextParam> params;
  params.reserve(text->params.size());
  for (const auto& [name, value] : text->params) params.push_back({name, value});
  return t(*key, params);
}

}  // namespace kelvora
