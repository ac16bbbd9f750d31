// Input as a user's devices give it, for the cases QTest has no helper for: a wheel turn over a
// control (delivered as the window system delivers it, to the widget under the pointer and on up
// to its parents) and a suggestion chosen from a text field's list.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace kelvora::test {

// Turns the wheel `notches` towards the user (down the page) over the middle of `control`.
void turnWheelOver(QWidget* control, int notches = 1);

// Gives the field the focus, types `typed` over what it holds, then picks `suggestion` in the
// list that opened, with the arrow keys and Enter or with a click; false when it was not offered.
enum class Pick { keys, click };
bool chooseSuggestion(QLineEdit* field, const QString& typed, const QString& suggestion,
                      Pick pick = Pick::keys);

}  // namespace kelvora::test
