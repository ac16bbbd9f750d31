/*
 * Reads and writes the theme's name under one storage key: an absent or unparsable entry falls
 * back to the applied theme, and a choice is stored before the running application is restyled.
 */
#include "ui/screens/theme_choice.h"

#include "data/host/key_value_storage.h"

#include <QApplication>

namespace kelvora {

std::optional<Theme> storedTheme(const KeyValueStorage& storage) {
  const std::optional<QString> stored = storage.getItem(QString(kThemeStorageKey));
  return stored ? parseTheme(*stored) : std::nullopt;
}

Theme currentTheme(const KeyValueStorage& storage) {
  return storedTheme(storage).value_or(appliedTheme());
}

void chooseTheme(KeyValueStorage& storage, Theme theme) {
  storage.setItem(QString(kThemeStorageKey), themeName(theme));
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) applyTheme(*app, theme);
}

}  // namespace kelvora
