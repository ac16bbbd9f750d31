/*
 * Asks the desktop portal for its colour preference and maps the answer to a theme. The
 * constructor sends the question without blocking; preferredTheme waits for that reply, falls back
 * to the older method if needed, unwraps the value and converts it. A failure on the way ends as
 * nullopt, which systemTheme turns into light.
 */
#include "ui/widgets/color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariant>

namespace kelvora {

namespace {

const auto kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const auto kNamespace = QStringLiteral("org.freedesktop.appearance");
const auto kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version and the method.
QVariant unwrap(QVariant value) {
  // Peels one layer a turn and stops at the first plain value: a 1 inside two variants comes out
  // after two turns. The limit of three bounds the loop.
  for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>() &&
                      value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

std::optional<Theme> themeFromColorScheme(uint value) {
  if (value == 1) return Theme::dark;
  if (value == 2) return Theme::light;
  return std::nullopt;
}

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QString service, int timeoutMs)
    : m_bus(std::move(bus)),
      m_service(std::move(service)),
      m_timeoutMs(timeoutMs),
      m_asked(QDBusPendingCall::fromCompletedCall(QDBusMessage())) {
  // Without a connection m_asked keeps the completed placeholder call from the initialiser, and
  // preferredTheme returns before looking at it.
  if (m_bus.isConnected()) m_asked = m_bus.asyncCall(ask("ReadOne"), m_timeoutMs);
}

QDBusMessage PortalColorScheme::ask(const char* method) const {
  QDBusMessage call = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QLatin1String(method));
  call << kNamespace << kKey;
  return call;
}

std::optional<Theme> PortalColorScheme::preferredTheme() const {
  if (!m_bus.isConnected()) return std::nullopt;
  // Returns at once if the reply is already in, and on later calls.
  m_asked.waitForFinished();
  QDBusMessage reply = m_asked.reply();
  // Older portals know only Read.
  if (reply.type() == QDBusMessage::ErrorMessage &&
      reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
    reply = m_bus.call(ask("Read"), QDBus::Block, m_timeoutMs);
  }
  // A timeout arrives as an error message too, so it ends here as no preference.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QVariant value = unwrap(reply.arguments().front());
  bool ok = false;
  const uint scheme = value.toUInt(&ok);
  // ok tells a value that is no number from a real 0, though both end as no preference.
  if (ok) return themeFromColorScheme(scheme);
  return std::nullopt;
}

Theme systemTheme(const ColorSchemeSource& source) {
  return source.preferredTheme().value_or(Theme::light);
}

}  // namespace kelvora
