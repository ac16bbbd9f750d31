// A whole start checked from inside the program, for the smoke run of ./run.sh in CI: once the
// frame offers the login screen it tells the website address the form starts at, logs in with the
// account it was given and waits until the competitions list has loaded. Only the program's
// --smoke-check option builds one.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <istream>
#include <memory>
#include <optional>

namespace kelvora {

class AppFrame;
class AppServices;
class Timer;

struct SmokeAccount {
  QString username;
  QString password;
};

// The account from two lines of `input` (never from the command line, which others can read):
// the user name, then the password. nullopt when either is missing.
std::optional<SmokeAccount> readSmokeAccount(std::istream& input);

class SmokeCheck : public QObject {
 public:
  // How long the whole check may take on the run's clock.
  static constexpr int kLimitMs = 60000;

  // `report` gets one line per step ("login address: …", then what happened); `finished` is
  // called once, with true when the competitions list showed.
  SmokeCheck(AppServices& services, AppFrame& frame, SmokeAccount account,
             std::function<void(const QString&)> report, std::function<void(bool)> finished,
             QObject* parent = nullptr);
  ~SmokeCheck() override;

 private:
  enum class Stage { starting, loggingIn, done };

  void step();
  void finish(bool passed, const QString& line);

  AppServices& m_services;
  AppFrame& m_frame;
  SmokeAccount m_account;
  std::function<void(const QString&)> m_report;
  std::function<void(bool)> m_finished;
  std::unique_ptr<Timer> m_timer;
  Stage m_stage = Stage::starting;
  int m_elapsedMs = 0;
};

}  // namespace kelvora
