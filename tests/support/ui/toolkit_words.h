// Qt's own English words (menu entries, chooser labels, button texts, month and day names) left in
// a window: what a user of the Afrikaans interface must never meet.
#pragma once

#include <QStringList>

class QWidget;

namespace kelvora::test {

// Every text of the window a user can read or hover: labels, buttons and their tips, the title,
// choices, menu entries, table heads and cells; accelerator marks and shortcut columns removed.
QStringList toolkitTexts(QWidget& window);

// Those texts that are one of Qt's English texts (the catalogue's qt* keys, English month names
// and short day names).
QStringList qtEnglishLeft(QWidget& window);

}  // namespace kelvora::test
