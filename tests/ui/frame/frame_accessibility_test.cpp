// The login screen and the logged-in frame walked as a screen reader walks them: no input
// without a name, and no checkable button that ignores the toggle action.
#include "frame_fixture.h"

#include "support/ui/accessibility_walk.h"
#include "ui/app/theme_setting.h"
#include "ui/widgets/theme.h"

#include <QApplication>

namespace kelvora {
namespace {

class FrameAccessibility : public test::FrameFixture {
 protected:
  ~FrameAccessibility() override { applyTheme(*qApp, Theme::light); }

  QString settings() {
    return languageCode(services->language().lang()) + themeName(services->theme().theme()) +
           QString::number(int(frame->view().kind));
  }
};

TEST_F(FrameAccessibility, TheLoginScreen) {
  QTest::mouseClick(login().siteSummary(), Qt::LeftButton);  // the server address unfolded
  test::expectAccessible(*frame, [&] { return settings(); }, QStringLiteral("login"));
}

TEST_F(FrameAccessibility, TheLoggedInFrame) {
  ASSERT_TRUE(logInAsScorer());
  ASSERT_TRUE(services.advanceAndSettle(0));
  test::expectAccessible(*frame, [&] { return settings(); }, QStringLiteral("frame"));
}

}  // namespace
}  // namespace kelvora
