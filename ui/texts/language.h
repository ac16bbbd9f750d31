// The interface language: Afrikaans by default, English on request, kept under kelvora.lang.
#pragma once

#include "ui/texts/translate.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kelvora {

class KeyValueStorage;

inline constexpr auto kLanguageStorageKey = QLatin1StringView("kelvora.lang");

// "af" or "en".
QString languageCode(Language lang);

// "en" gives English; anything else, absent included, gives Afrikaans.
Language parseLanguage(const std::optional<QString>& stored);

// Holds the current language for the whole application. Screens read lang() or t() when they
// render and re-render on languageChanged, so a change shows everywhere at once.
class LanguageProvider : public QObject {
  Q_OBJECT
public:
  // Reads kelvora.lang once; the storage must outlive the provider. `apply` (optional) puts the
  // language into what the catalogue does not reach, Qt's own widgets: once now and on every
  // change, before the screens re-render.
  explicit LanguageProvider(KeyValueStorage& storage, std::function<void(Language)> apply = {},
                            QObject* parent = nullptr);

  Language lang() const { return m_lang; }
  Translate t() const { return makeTranslator(m_lang); }

  // Stores the choice first, then switches. A failed write still switches for this run.
  void setLang(Language lang);

Q_SIGNALS:
  void languageChanged(kelvora::Language lang);

private:
  KeyValueStorage& m_storage;
  std::function<void(Language)> m_apply;
  Language m_lang;
};

// The language of a screen that may have no provider: Afrikaans then.
Language languageOf(const LanguageProvider* provider);
Translate translatorOf(const LanguageProvider* provider);

}  // namespace kelvora
