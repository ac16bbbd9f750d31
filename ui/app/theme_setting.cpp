#include "ui/app/theme_setting.h"

#include "data/host/key_value_storage.h"

#include <utility>

namespace kelvora {

namespace {

std::optional<Theme> storedTheme(const KeyValueStorage& storage) {
  const std::optional<QString> stored = storage.getItem(kThemeStorageKey);
  return stored ? parseTheme(*stored) : std::nullopt;
}

}  // namespace

ThemeSetting::ThemeSetting(KeyValueStorage& storage,
                           std::function<std::optional<Theme>()> desktop,
                           std::function<void(Theme)> apply, QObject* parent)
    : QObject(parent), m_storage(storage), m_apply(std::move(apply)) {
  const std::optional<Theme> stored = storedTheme(m_storage);
  // The desktop is asked only when its answer matters: the portal may take a moment to reply.
  m_startTheme = stored ? *stored : desktop ? desktop().value_or(Theme::light) : Theme::light;
  if (m_apply) m_apply(m_startTheme);
}

Theme ThemeSetting::theme() const {
  return storedTheme(m_storage).value_or(m_startTheme);
}

void ThemeSetting::setTheme(Theme theme) {
  m_storage.setItem(kThemeStorageKey, themeName(theme));
  m_startTheme = theme;  // holds for this run even when the write failed
  if (m_apply) m_apply(theme);
  Q_EMIT themeChanged(theme);
}

}  // namespace kelvora
