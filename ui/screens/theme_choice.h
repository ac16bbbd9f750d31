// The user's colour theme: the one stored under kelvora.theme, else the one the program started
// with (the desktop's preference then), until the user chooses.
#pragma once

#include "ui/widgets/theme.h"

#include <QLatin1StringView>

#include <optional>

namespace kelvora {

class KeyValueStorage;

inline constexpr auto kThemeStorageKey = QLatin1StringView("kelvora.theme");

// "light" or "dark" as stored; nullopt when the user never chose or the entry holds anything else.
std::optional<Theme> storedTheme(const KeyValueStorage& storage);

// The stored theme, else the theme applied to the application (the desktop's at start).
Theme currentTheme(const KeyValueStorage& storage);

// Stores the theme and applies it to the application at once; a failed write still applies it
// for this run.
void chooseTheme(KeyValueStorage& storage, Theme theme);

}  // namespace kelvora
