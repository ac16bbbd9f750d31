// The theme: the stored choice wins over the desktop's preference, which decides only while
// nothing is stored; the app bar's switch stores the choice and repaints at once.
#include "support/memory_record_store.h"
#include "support/fake_host.h"
#include "ui/frame/app_frame.h"
#include "ui/app/app_services.h"
#include "ui/widgets/color_scheme.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kelvora {
namespace {

using test::waitFor;

class FixedColorScheme : public ColorSchemeSource {
 public:
  explicit FixedColorScheme(std::optional<Theme> theme) : m_theme(theme) {}
  std::optional<Theme> preferredTheme() const override {
    ++asked;
    return m_theme;
  }
  mutable int asked = 0;

 private:
  std::optional<Theme> m_theme;
};

class ThemeAtStart : public ::testing::Test {
 protected:
  // One start of the program over the same storage, the desktop preferring `desktop`.
  std::unique_ptr<AppServices> start(const ColorSchemeSource& desktop) {
    AppServices::Options options;
    options.desktopTheme = [&desktop] { return desktop.preferredTheme(); };
    options.applyTheme = [this](Theme theme) { painted.push_back(theme); };
    auto services = std::make_unique<AppServices>(&host, storage, std::move(options));
    bool started = false;
    services->start([&] { started = true; });
    EXPECT_TRUE(waitFor([&] { return started; }));
    return services;
  }

  MemoryKeyValueStorage storage;
  test::FakeHost host;
  std::vector<Theme> painted;
};

TEST_F(ThemeAtStart, TheChoiceIsStoredAndWinsOverTheDesktopAtTheNextStart) {
  const FixedColorScheme dark(Theme::dark);
  {
    auto services = start(dark);
    EXPECT_EQ(services->theme().theme(), Theme::dark);
    EXPECT_EQ(painted, std::vector{Theme::dark});
    EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.theme")).has_value());

    AppFrame frame(*services);
    frame.show();
    const Translate t = services->language().t();
    EXPECT_EQ(frame.themeSwitch()->text(), t(TextKey::themeLight));
    QTest::mouseClick(frame.themeSwitch(), Qt::LeftButton);
    EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.theme")), QStringLiteral("light"));
    EXPECT_EQ(painted.back(), Theme::light);
    EXPECT_EQ(frame.themeSwitch()->text(), t(TextKey::themeDark));
  }
  painted.clear();
  const FixedColorScheme stillDark(Theme::dark);
  auto again = start(stillDark);
  EXPECT_EQ(again->theme().theme(), Theme::light);
  EXPECT_EQ(painted, std::vector{Theme::light});
  EXPECT_EQ(stillDark.asked, 0);  // a stored choice needs no answer from the desktop
}

TEST_F(ThemeAtStart, WithoutAChoiceOrAPreferenceTheThemeIsLight) {
  storage.setItem(QStringLiteral("kelvora.theme"), QStringLiteral("purple"));
  const FixedColorScheme none(std::nullopt);
  auto services = start(none);
  EXPECT_EQ(services->theme().theme(), Theme::light);
  EXPECT_EQ(painted, std::vector{Theme::light});
}

}  // namespace
}  // namespace kelvora
