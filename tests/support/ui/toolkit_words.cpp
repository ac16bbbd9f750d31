/*
 * Collects the texts a window shows and picks out those that equal one of Qt's English texts.
 * toolkitTexts walks the window and its children, and each text passes through plain before it is
 * kept. qtEnglish puts the catalogue's texts through the same function, so marks, shortcuts and
 * end punctuation can't hide a match.
 */
#include "support/ui/toolkit_words.h"

#include "ui/texts/text_catalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QTextDocumentFragment>

namespace kelvora::test {
namespace {

// "Cu&t\tCtrl+X" -> "Cut", "Look in:" -> "Look in".
QString plain(QString text) {
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab >= 0) text.truncate(tab);
  text.remove(QLatin1Char('&'));
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.'))) text.chop(1);
  // Trimmed again because taking off the punctuation can bare a space: "Name :" becomes "Name "
  // and then "Name".
  return text.trimmed();
}

void add(QStringList& texts, const QString& text) {
  const QString shown = plain(text);
  if (!shown.isEmpty()) texts.append(shown);
}

// Goes down into submenus. A submenu's name may be added twice, as its entry and as its title;
// qtEnglishLeft removes repeats.
void addMenu(QStringList& texts, const QMenu& menu) {
  add(texts, menu.title());
  for (const QAction* action : menu.actions()) {
    add(texts, action->text());
    if (action->menu()) addMenu(texts, *action->menu());
  }
}

void addWidget(QStringList& texts, QWidget& widget) {
  add(texts, widget.toolTip());
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    // Under AutoText a label decides by the same mightBeRichText test. Markup left in the text
    // would keep it from matching a plain word.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    add(texts, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    add(texts, button->text());
  } else if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
    // Only the hint is taken; what is typed in the field is content, not wording of the interface.
    add(texts, field->placeholderText());
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    for (int i = 0; i < combo->count(); ++i) add(texts, combo->itemText(i));
  } else if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const QModelIndex root = view->rootIndex();
    for (int column = 0; column < model->columnCount(root); ++column) {
      add(texts, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
      // At most 50 rows of each column are read, which bounds the work on a long table: 200 rows
      // give the heading and the first 50 cells.
      for (int row = 0; row < std::min(model->rowCount(root), 50); ++row)
        add(texts, model->index(row, column, root).data(Qt::DisplayRole).toString());
    }
  }
}

const QSet<QString>& qtEnglish() {
  // Built at the first call and kept for the rest of the run.
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
      const auto key = static_cast<TextKey>(i);
      const QString name = textKeyName(key);
      // The capital after "qt" marks the key family: a name like "qtCopy" passes, one like
      // "qtyLeft" does not.
      if (!name.startsWith(QLatin1StringView("qt")) || !name[2].isUpper()) continue;
      const QString en = plain(catalogueText(key, Language::en));
      // A text that is the same in both languages can't show that English was left behind.
      if (en != plain(catalogueText(key, Language::af))) set.insert(en);
    }
    // Names Afrikaans writes the same way (April, September) are no sign of English.
    const QLocale english(QLocale::English, QLocale::SouthAfrica);
    const QLocale afrikaans(QLocale::Afrikaans, QLocale::SouthAfrica);
    for (int month = 1; month <= 12; ++month) {
      if (english.monthName(month) != afrikaans.monthName(month))
        set.insert(english.monthName(month));
    }
    for (int day = 1; day <= 7; ++day) set.insert(english.dayName(day, QLocale::ShortFormat));
    return set;
  }();
  return words;
}

}  // namespace

QStringList toolkitTexts(QWidget& window) {
  QStringList texts;
  add(texts, window.windowTitle());
  if (auto* menu = qobject_cast<QMenu*>(&window)) addMenu(texts, *menu);
  // findChildren doesn't return the window itself, so its own texts are added here.
  addWidget(texts, window);
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // A menu shows its entries when it opens, so they count while it is closed.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      addMenu(texts, *menu);
    } else if (widget->isVisibleTo(&window)) {
      addWidget(texts, *widget);
    }
  }
  return texts;
}

QStringList qtEnglishLeft(QWidget& window) {
  QStringList left;
  // The whole text must match: "Open file" is not caught by an entry "Open".
  for (const QString& text : toolkitTexts(window))
    if (qtEnglish().contains(text)) left.append(text);
  left.removeDuplicates();
  return left;
}

}  // namespace kelvora::test
