// The check a smoke run of the program makes from inside: it reports the address the login form
// starts at, logs in with the account it was given and passes only once the competitions list
// has loaded; a refused login or a profile already logged in fails it.
#include "ui/frame/smoke_check.h"

#include "frame_fixture.h"

#include <QApplication>

#include <optional>
#include <sstream>

namespace kelvora {
namespace {

using test::waitFor;

TEST(ReadSmokeAccount, TakesTwoNonEmptyLines) {
  struct Case {
    const char* input;
    bool read;
  };
  const Case cases[] = {{"scorer\ndemo-scorer\n", true}, {"scorer\ndemo-scorer", true},
                        {"scorer\n", false},             {"\ndemo-scorer\n", false},
                        {"scorer\n\n", false},           {"", false}};
  for (const Case& c : cases) {
    std::istringstream input(c.input);
    const auto account = readSmokeAccount(input);
    EXPECT_EQ(account.has_value(), c.read) << c.input;
    if (account) {
      EXPECT_EQ(account->username, QStringLiteral("scorer"));
      EXPECT_EQ(account->password, QStringLiteral("demo-scorer"));
    }
  }
}

struct SmokeCase {
  const char* name;
  const char* password;
  bool loggedInBefore;
  bool passes;
  const char* lastLine;  // its beginning
};

void PrintTo(const SmokeCase& c, std::ostream* out) { *out << c.name; }

class SmokeCheckTest : public test::FrameFixture, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(SmokeCheckTest, ReportsEachStepAndPassesOnlyWhenTheListShows) {
  const SmokeCase& c = GetParam();
  if (c.loggedInBefore) {
    ASSERT_TRUE(logInAsScorer());
  } else {
    ASSERT_TRUE(waitFor([&] { return frame->loginScreen() != nullptr; }));
    login().siteField()->setText(serverAddress());
  }
  QStringList lines;
  std::optional<bool> passed;
  SmokeCheck check(*services, *frame, {QStringLiteral("scorer"), QString::fromLatin1(c.password)},
                   [&](const QString& line) { lines.append(line); },
                   [&](bool result) {
                     EXPECT_FALSE(passed.has_value()) << "finished twice";
                     passed = result;
                   });
  // The check looks every 50 ms of the run's clock; the time stands while the server answers,
  // so that the check's limit cannot run out before the answer arrives.
  ASSERT_TRUE(waitFor([&] {
    const LoginScreen* form = frame->loginScreen();
    if (!form || !form->isLoggingIn()) services.clock->advance(50);
    return passed.has_value();
  }));
  EXPECT_EQ(*passed, c.passes);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().startsWith(QString::fromLatin1(c.lastLine))) << lines.last().toStdString();
  if (!c.loggedInBefore) {
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("login address: ") + serverAddress());
  }
  // The check has ended: time going on adds nothing.
  services.clock->advance(SmokeCheck::kLimitMs);
  QApplication::processEvents();
  EXPECT_EQ(lines.size(), c.loggedInBefore ? 1 : 2);
}

const SmokeCase kSmokeCases[] = {
    {"loggedIn", "demo-scorer", false, true, "logged in as scorer; the competitions list shows"},
    {"wrongPassword", "not-the-password", false, false, "login failed: "},
    {"profileLoggedInAlready", "demo-scorer", true, false, "a user is logged in already"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SmokeCheckTest, ::testing::ValuesIn(kSmokeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvora
