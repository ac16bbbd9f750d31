// Qt's own words and formats in the interface language: the file chooser, the calendar popup,
// the menus of text fields and scroll bars, and the buttons of standard dialogs. Debian's Qt has
// no Afrikaans translation, so the words come from the catalogue (its qt* keys, whose English is
// Qt's own text); month and day names follow the default locale.
#pragma once

#include "ui/texts/translate.h"

#include <QLocale>
#include <QTranslator>

class QCoreApplication;

namespace kelvora {

// af-ZA or en-ZA.
QLocale interfaceLocale(Language lang);

// Answers the toolkit's requests for its own texts from the catalogue in one language; a text the
// catalogue lacks, or one asked for by another part of Qt, is left to Qt (its English).
class ToolkitTranslator : public QTranslator {
 public:
  explicit ToolkitTranslator(Language lang, QObject* parent = nullptr);

  void setLanguage(Language lang) { m_lang = lang; }
  Language language() const { return m_lang; }

  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;
  // Qt announces a translator to the widgets only when it is not empty.
  bool isEmpty() const override { return false; }

 private:
  Language m_lang;
};

// Puts the application's toolkit in the interface language: its texts through the translator,
// the default locale for calendars, dates and numbers in Qt's widgets, and at once in every open
// widget. The default locale before it comes back when this object goes.
class ToolkitLanguage {
 public:
  // The application must outlive this object.
  explicit ToolkitLanguage(QCoreApplication& app);
  ~ToolkitLanguage();
  ToolkitLanguage(const ToolkitLanguage&) = delete;
  ToolkitLanguage& operator=(const ToolkitLanguage&) = delete;

  void apply(Language lang);

 private:
  QCoreApplication& m_app;
  ToolkitTranslator m_translator;
  QLocale m_previousLocale;
  bool m_installed = false;
};

}  // namespace kelvora
