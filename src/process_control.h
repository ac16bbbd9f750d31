// Restarting and ending the running program; tests replace it.
#pragma once

#include <QString>

#include <optional>

namespace kelvora {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Starts the installed program again and ends this one; gives the error when it cannot start.
  virtual std::optional<QString> relaunch() = 0;
  virtual void quit() = 0;
};

class SystemProcessControl : public ProcessControl {
 public:
  // Remembers the program's path now: an update may replace the file while it runs.
  SystemProcessControl();
  std::optional<QString> relaunch() override;
  void quit() override;

 private:
  QString m_program;
};

}  // namespace kelvora
