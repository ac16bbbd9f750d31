// Where the keyboard focus goes when the row holding it is removed. Qt would hand it to the
// window's next widget, often the app bar's first button, far from where the user works.
#pragma once

#include <initializer_list>

class QWidget;

namespace kelvora {

// Gives the focus to the first candidate that can take it (there, shown, enabled, focusable):
// pass the row that took the removed one's place first, then the panel's add control. True when
// one took it.
bool focusAfterRemoval(std::initializer_list<QWidget*> candidates);

}  // namespace kelvora
