// Gives a top-level window the configured label, title and sizes.
#pragma once

#include "src/app_config.h"

#include <QSize>

class QWidget;

namespace kelvora {

// The configured start size cut to the screen's available area, each side on its own, but never
// below the minimum: a window whose bottom lies off the screen hides its buttons.
QSize fittedStartSize(QSize configured, QSize minimum, QSize available);

// Sizes the window for the screen it opens on.
void applyWindowConfig(QWidget& window, const WindowConfig& config);

}  // namespace kelvora
