#include "src/process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace kelvora {

SystemProcessControl::SystemProcessControl() : m_program(QCoreApplication::applicationFilePath()) {}

std::optional<QString> SystemProcessControl::launch() {
  if (!QProcess::startDetached(m_program, {})) {
    return QStringLiteral("Could not start %1 again.").arg(QDir::toNativeSeparators(m_program));
  }
  return std::nullopt;
}

void SystemProcessControl::quit() {
  // After the current call has answered, so the window closes cleanly.
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

}  // namespace kelvora
