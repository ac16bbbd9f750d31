// The colour theme of the run: the user's stored choice, else the desktop's preference at start,
// else light. The app bar's switch and the settings screen change it through this one object.
#pragma once

#include "ui/widgets/theme.h"

#include <QObject>

#include <functional>
#include <optional>

namespace kelvora {

class KeyValueStorage;

// Holds "light" or "dark"; absent until the user chooses a theme.
inline constexpr auto kThemeStorageKey = QLatin1StringView("kelvora.theme");

class ThemeSetting : public QObject {
  Q_OBJECT
 public:
  // Asks `desktop` (optional: its preference, or none) only when nothing is stored, then applies
  // the theme once through `apply` (optional: a run without one paints nothing). The storage
  // must outlive this object.
  ThemeSetting(KeyValueStorage& storage, std::function<std::optional<Theme>()> desktop,
               std::function<void(Theme)> apply, QObject* parent = nullptr);

  // The stored theme when one is stored, else the one the run started with.
  Theme theme() const;

  // Stores the choice, applies it and tells every listener. A failed write still switches for
  // this run.
  void setTheme(Theme theme);

 Q_SIGNALS:
  void themeChanged(kelvora::Theme theme);

 private:
  KeyValueStorage& m_storage;
  Theme m_startTheme;
  std::function<void(Theme)> m_apply;
};

}  // namespace kelvora
