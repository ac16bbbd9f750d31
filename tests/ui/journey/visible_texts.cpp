/*
 * Reads the words off a widget tree and picks out those still in English. `visibleTexts` walks the
 * descendants of the root and takes the text that suits each widget's kind. `englishTexts` turns
 * the catalogue into patterns once, leaving out wording that is also valid in Afrikaans.
 * `englishTextsLeft` holds the two against each other, so an empty result means no catalogued
 * English was recognised.
 */
#include "visible_texts.h"

#include "core/model/sections.h"
#include "ui/texts/text_catalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>

#include <vector>

namespace kelvora::test {
namespace {

// `isVisibleTo` alone would accept widgets under a root that is itself hidden; `isVisible` rules
// that out. Text scrolled out of view still counts.
bool shown(QWidget* widget, QWidget& root) { return widget->isVisibleTo(&root) && widget->isVisible(); }

void add(QStringList& texts, QString text) {
  text = text.trimmed();
  if (!text.isEmpty()) texts.append(text);
}

struct EnglishText {
  // Matches a complete text with its placeholders filled. "Day {n} of {count}" becomes "Day ",
  // anything, " of ", anything, and so matches "Day 2 of 3".
  QRegularExpression whole;
  QString fixed;  // the text without its placeholders, to look for inside longer texts
};

// Long enough that finding it inside a text is no accident of two words.
constexpr int kInsideLength = 14;

// Built on the first call and kept for the whole process, so the patterns are compiled once.
const std::vector<EnglishText>& englishTexts() {
  static const std::vector<EnglishText> texts = [] {
    // Holds the Afrikaans wording of all keys, not just the matching one: an English text that
    // equals another key's Afrikaans cannot be told apart on screen and must not be reported.
    QSet<QString> afrikaans;
    for (std::size_t i = 0; i < kTextKeyCount; ++i)
      afrikaans.insert(catalogueText(TextKey(i), Language::af));
    // Section names the federation uses in Afrikaans as they are ("Feeder").
    for (const Section& section : sections())
      afrikaans.insert(QString::fromUtf8(section.af.data(), qsizetype(section.af.size())));
    // Each language's own name is shown in every language.
    afrikaans.insert(catalogueText(TextKey::otherLang, Language::en));
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
    std::vector<EnglishText> out;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
      const LocalText text = catalogueEntry(TextKey(i));
      if (text.en == text.af || afrikaans.contains(text.en)) continue;
      QStringList parts;
      QString fixed;
      qsizetype from = 0;
      for (auto match = placeholder.globalMatch(text.en); match.hasNext();) {
        const auto m = match.next();
        // The stretch before the placeholder is escaped so that a full stop or bracket in the
        // wording is taken literally. `from` then moves past the placeholder, and the remainder is
        // added after the loop.
        parts << QRegularExpression::escape(text.en.mid(from, m.capturedStart() - from));
        fixed += text.en.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
      }
      parts << QRegularExpression::escape(text.en.mid(from));
      fixed += text.en.mid(from);
      // A text such as "{a} / {b}" leaves only " / ", whose pattern would match almost anything
      // with a slash in it, so texts without two letters in a row are dropped.
      if (!letters.match(fixed).hasMatch()) continue;
      out.push_back({QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                                        QRegularExpression::DotMatchesEverythingOption),
                     fixed.trimmed()});
    }
    return out;
  }();
  return texts;
}

}  // namespace

// The first matching kind decides how a widget is read. The root's own text is not included, as
// `findChildren` returns descendants only.
QStringList visibleTexts(QWidget& root) {
  QStringList texts;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!shown(widget, root)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Mirrors how a label decides on rich text by itself. Markup has to go, or the tags would
      // keep the text from matching the catalogue.
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      add(texts, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      // The ampersand marks a shortcut key and is not read as text: "&Save" is collected as
      // "Save".
      add(texts, QString(button->text()).remove(QLatin1Char('&')));
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      add(texts, field->placeholderText());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      add(texts, combo->currentText());
    } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < bar->count(); ++i) add(texts, bar->tabText(i));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      add(texts, group->title());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      // Reads the model instead of the painted cells, so rows outside the scrolled part are
      // included.
      const QAbstractItemModel* model = view->model();
      if (!model) continue;
      for (int column = 0; column < model->columnCount(); ++column) {
        add(texts, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int row = 0; row < model->rowCount(); ++row)
          add(texts, model->index(row, column).data(Qt::DisplayRole).toString());
      }
    }
  }
  return texts;
}

QStringList englishTextsLeft(QWidget& root) {
  QStringList left;
  for (const QString& text : visibleTexts(root))
    for (const EnglishText& english : englishTexts()) {
      // The inside search needs at least 14 fixed characters, so a text with 13 can be found only
      // through `whole`. A placeholder in the middle leaves a gap in `fixed`, so such a text also
      // relies on `whole` once it is filled.
      const bool inside = english.fixed.size() >= kInsideLength && text.contains(english.fixed);
      if (inside || english.whole.match(text).hasMatch()) {
        left.append(text);
        // One match is enough; going on would add the same text again for other catalogue entries.
        break;
      }
    }
  left.removeDuplicates();
  return left;
}

}  // namespace kelvora::test
