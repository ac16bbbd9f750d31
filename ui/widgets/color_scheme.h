// The desktop's light or dark preference, read once when the program starts.
#pragma once

#include "ui/widgets/theme.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QString>

#include <optional>

namespace kelvora {

// The freedesktop appearance setting "color-scheme": 1 prefers dark, 2 prefers light, anything
// else states no preference.
std::optional<Theme> themeFromColorScheme(uint value);

class ColorSchemeSource {
public:
  virtual ~ColorSchemeSource() = default;
  // The desktop's preference, or nullopt when it states none or cannot be asked.
  virtual std::optional<Theme> preferredTheme() const = 0;
};

// Asks the desktop portal's settings over D-Bus, waiting at most `timeoutMs`: without a portal
// (no session bus, an old desktop) there is no preference. The question goes out at
// construction and the answer is waited for on the first preferredTheme(), so that a start does
// its other work while the portal answers.
class PortalColorScheme : public ColorSchemeSource {
public:
  static constexpr auto kService = "org.freedesktop.portal.Desktop";

  explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QString service = QString::fromLatin1(kService), int timeoutMs = 300);
  std::optional<Theme> preferredTheme() const override;

private:
  QDBusMessage ask(const char* method) const;

  QDBusConnection m_bus;
  QString m_service;
  int m_timeoutMs;
  mutable QDBusPendingCall m_asked;  // ReadOne, the newer method
};

// The theme to start with when the user has chosen none: the desktop's preference, else light.
Theme systemTheme(const ColorSchemeSource& source);

}  // namespace kelvora
