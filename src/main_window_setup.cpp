#include "src/main_window_setup.h"

#include <QWidget>

namespace kelvora {

void applyWindowConfig(QWidget& window, const WindowConfig& config) {
  window.setObjectName(config.label);
  window.setWindowTitle(config.title);
  window.setMinimumSize(config.minimumSize);
  window.resize(config.startSize);
}

}  // namespace kelvora
