// Gives a top-level window the configured label, title and sizes.
#pragma once

#include "src/app_config.h"

class QWidget;

namespace kelvora {

void applyWindowConfig(QWidget& window, const WindowConfig& config);

}  // namespace kelvora
