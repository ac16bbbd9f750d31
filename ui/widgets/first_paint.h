// Work that waits until a widget is on the screen: run from the event loop after the widget's
// first paint, so that the frame it belongs to has been drawn and handed to the window system.
#pragma once

#include <functional>

class QWidget;

namespace kelvora {

// Calls `then` once, after the first paint of `widget`; nothing when the widget goes first.
void afterFirstPaint(QWidget& widget, std::function<void()> then);

}  // namespace kelvora
