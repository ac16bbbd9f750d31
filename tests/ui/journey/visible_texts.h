// What a window shows in words, and which of it is English that the catalogue has in Afrikaans.
#pragma once

#include <QStringList>

class QWidget;

namespace kelvora::test {

// Every text a user can read under the root: labels, buttons, tabs, chosen entries, field hints,
// table heads and cells; typed field contents are left out.
QStringList visibleTexts(QWidget& root);

// The visible texts that are a catalogue text in its English form (placeholders filled with
// anything) where the Afrikaans form differs, or that hold a longer English text within them.
QStringList englishTextsLeft(QWidget& root);

}  // namespace kelvora::test
