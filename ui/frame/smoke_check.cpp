/*
 * Drives the login form like a user would and reports whether the competitions list appears. A
 * timer calls step(), which looks at the frame and moves from starting to loggingIn; finish() ends
 * the run from either stage. Nothing here listens to signals: each tick reads the current screens,
 * so a state that is not there yet just means waiting for the next tick, until the limit is
 * reached.
 */
#include "ui/frame/smoke_check.h"

#include "data/host/clock.h"
#include "ui/frame/app_frame.h"
#include "ui/app/app_services.h"
#include "ui/frame/login_screen.h"
#include "ui/screens/list/competitions_list_screen.h"

#include <QLabel>
#include <QLineEdit>

#include <string>

namespace kelvora {

namespace {
// Often enough that the check ends soon after the list showed; each look is cheap.
constexpr int kStepMs = 50;
}  // namespace

std::optional<SmokeAccount> readSmokeAccount(std::istream& input) {
  std::string username;
  std::string password;
  if (!std::getline(input, username) || !std::getline(input, password)) return std::nullopt;
  if (username.empty() || password.empty()) return std::nullopt;
  return SmokeAccount{QString::fromStdString(username), QString::fromStdString(password)};
}

SmokeCheck::SmokeCheck(AppServices& services, AppFrame& frame, SmokeAccount account,
                       std::function<void(const QString&)> report,
                       std::function<void(bool)> finished, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_frame(frame),
      m_account(std::move(account)),
      m_report(std::move(report)),
      m_finished(std::move(finished)),
      m_timer(services.clock().createTimer()) {
  m_timer->start(kStepMs, true, [this] { step(); });
}

SmokeCheck::~SmokeCheck() = default;

void SmokeCheck::step() {
  // Time is counted in ticks, not measured: the limit of 60000 ms is reached on tick 1200.
  m_elapsedMs += kStepMs;
  if (m_stage == Stage::starting) {
    if (!m_services.isReady() || !m_frame.mainScreen()) {
      // Nothing shows until the stored session is back.
    } else if (LoginScreen* login = m_frame.loginScreen()) {
      m_report(QStringLiteral("login address: ") + login->siteField()->text());
      login->usernameField()->setText(m_account.username);
      login->passwordField()->setText(m_account.password);
      login->submit();
      // submit() gives no result, but it marks the screen busy when it accepts the form. An idle
      // screen here means no login is under way.
      if (!login->isLoggingIn()) {
        finish(false, QStringLiteral("the login form did not start a login"));
        return;
      }
      m_stage = Stage::loggingIn;
    } else {
      finish(false, QStringLiteral("a user is logged in already: the check needs a fresh profile"));
      return;
    }
  } else if (m_stage == Stage::loggingIn) {
    if (LoginScreen* login = m_frame.loginScreen()) {
      // The login screen is still there but no longer busy, so the attempt failed and its error
      // line holds the reason.
      if (!login->isLoggingIn()) {
        finish(false, QStringLiteral("login failed: ") + login->errorLine()->text());
        return;
      }
    } else if (auto* list = qobject_cast<CompetitionsListScreen*>(m_frame.mainScreen())) {
      if (!list->isLoading() && list->isVisible()) {
        finish(true, QStringLiteral("logged in as ") + m_account.username +
                         QStringLiteral("; the competitions list shows"));
        return;
      }
    } else {
      finish(false, QStringLiteral("after the login another screen than the competitions list shows"));
      return;
    }
  }
  // Tested after the stage's own work, so a success found on the last tick still counts.
  if (m_stage != Stage::done && m_elapsedMs >= kLimitMs) {
    finish(false, m_stage == Stage::starting ? QStringLiteral("the login screen never showed")
                                             : QStringLiteral("the login did not end"));
  }
}

void SmokeCheck::finish(bool passed, const QString& line) {
  // The stage and timer are settled before the callbacks run, so no later tick can report a second
  // outcome.
  m_stage = Stage::done;
  m_timer->stop();
  m_report(line);
  m_finished(passed);
}

}  // namespace kelvora
