/*
 * Holds the current language, read from storage at construction and passed to the apply callback
 * before anyone can connect to the signal. A later change goes to storage, callback and signal in
 * that order, so listeners find it already applied.
 */
#include "ui/texts/language.h"

#include "data/host/key_value_storage.h"

#include <QtGlobal>

namespace kelvora {

QString languageCode(Language lang) {
  return lang == Language::en ? QStringLiteral("en") : QStringLiteral("af");
}

// Only an exact "en" gives English; an absent or unknown value falls back to Afrikaans.
Language parseLanguage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1StringView("en") ? Language::en : Language::af;
}

LanguageProvider::LanguageProvider(KeyValueStorage& storage, std::function<void(Language)> apply,
                                   QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_apply(std::move(apply)),
      m_lang(parseLanguage(storage.getItem(kLanguageStorageKey))) {
  if (m_apply) m_apply(m_lang);
}

void LanguageProvider::setLang(Language lang) {
  if (!m_storage.setItem(kLanguageStorageKey, languageCode(lang))) {
    qWarning("The language choice could not be stored; it holds until the program closes.");
  }
  // Choosing the current language again stores it but repeats neither callback nor signal.
  if (lang == m_lang) return;
  m_lang = lang;
  if (m_apply) m_apply(lang);
  Q_EMIT languageChanged(lang);
}

Language languageOf(const LanguageProvider* provider) {
  return provider ? provider->lang() : Language::af;
}

Translate translatorOf(const LanguageProvider* provider) {
  return makeTranslator(languageOf(provider));
}

}  // namespace kelvora
