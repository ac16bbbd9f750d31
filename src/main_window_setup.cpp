/*
 * Names, titles and sizes a window from its configuration, fitting the start size to its screen.
 */
#include "src/main_window_setup.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kelvora {

QSize fittedStartSize(QSize configured, QSize minimum, QSize available) {
  // Without a screen the room is QSize(), which counts as empty.
  if (available.isEmpty()) return configured;
  // Wanted 900, least 600: a room of 700 gives 700, a room of 500 gives 600, as the minimum wins.
  const auto side = [](int wanted, int least, int room) { return std::max(least, std::min(wanted, room)); };
  return {side(configured.width(), minimum.width(), available.width()),
          side(configured.height(), minimum.height(), available.height())};
}

void applyWindowConfig(QWidget& window, const WindowConfig& config) {
  window.setObjectName(config.label);
  window.setWindowTitle(config.title);
  window.setMinimumSize(config.minimumSize);
  const QScreen* screen = window.screen();
  window.resize(fittedStartSize(config.startSize, config.minimumSize,
                                screen ? screen->availableSize() : QSize()));
}

}  // namespace kelvora
