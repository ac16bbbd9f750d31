// Restarting and ending the running program; tests replace it.
#pragma once

#include <QString>

#include <optional>

namespace kelvora {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Starts the installed program beside this one; gives the error when it cannot start.
  virtual std::optional<QString> launch() = 0;
  // Ends this program once the current call has answered.
  virtual void quit() = 0;
};

class SystemProcessControl : public ProcessControl {
 public:
  // Starts the running program's own file until setProgram names the stable launcher.
  SystemProcessControl();
  // The launcher that starts the installed version: the running file may be the old one.
  void setProgram(const QString& program) { m_program = program; }
  std::optional<QString> launch() override;
  void quit() override;

 private:
  QString m_program;
};

}  // namespace kelvora
