#include "ui/texts/toolkit_language.h"

#include "ui/texts/text_catalogue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSet>

namespace kelvora {

namespace {

// The parts of Qt whose texts a user of this program can meet; texts of other parts (key names,
// network and file errors) keep Qt's wording even where the words are the same.
bool isShownContext(const char* context) {
  static const QSet<QByteArray> contexts = {
      "QLineEdit",       "QWidgetTextControl", "QAbstractSpinBox", "QScrollBar",
      "QPlatformTheme",  "QGnomeTheme",        "QDialogButtonBox", "QMessageBox",
      "QProgressDialog", "QFileDialog",        "QFileSystemModel", "QAbstractFileIconProvider"};
  return context != nullptr && contexts.contains(QByteArray(context));
}

// Qt's English text to its catalogue key: every key named qt followed by a capital.
const QHash<QString, TextKey>& keysBySource() {
  static const QHash<QString, TextKey> keys = [] {
    QHash<QString, TextKey> map;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
      const auto key = static_cast<TextKey>(i);
      const QString name = textKeyName(key);
      if (name.size() > 2 && name.startsWith(QLatin1StringView("qt")) && name[2].isUpper()) {
        map.insert(catalogueText(key, Language::en), key);
      }
    }
    return map;
  }();
  return keys;
}

}  // namespace

QLocale interfaceLocale(Language lang) {
  return QLocale(lang == Language::en ? QLocale::English : QLocale::Afrikaans,
                 QLocale::SouthAfrica);
}

ToolkitTranslator::ToolkitTranslator(Language lang, QObject* parent)
    : QTranslator(parent), m_lang(lang) {}

QString ToolkitTranslator::translate(const char* context, const char* sourceText, const char*,
                                     int) const {
  if (sourceText == nullptr || !isShownContext(context)) return {};
  const auto& keys = keysBySource();
  const auto found = keys.constFind(QString::fromUtf8(sourceText));
  if (found == keys.constEnd()) return {};
  return catalogueText(*found, m_lang);
}

ToolkitLanguage::ToolkitLanguage(QCoreApplication& app)
    : m_app(app), m_translator(Language::af), m_previousLocale(QLocale()) {}

ToolkitLanguage::~ToolkitLanguage() {
  if (m_installed) QCoreApplication::removeTranslator(&m_translator);
  QLocale::setDefault(m_previousLocale);
  QEvent changed(QEvent::LocaleChange);
  QCoreApplication::sendEvent(&m_app, &changed);
}

void ToolkitLanguage::apply(Language lang) {
  m_translator.setLanguage(lang);
  QLocale::setDefault(interfaceLocale(lang));
  // Open widgets take the new default locale (a calendar renames its months at once).
  QEvent changed(QEvent::LocaleChange);
  QCoreApplication::sendEvent(&m_app, &changed);
  // Installing again is what tells open widgets (a file chooser) to fetch their texts anew.
  if (m_installed) QCoreApplication::removeTranslator(&m_translator);
  m_installed = QCoreApplication::installTranslator(&m_translator);
}

}  // namespace kelvora
