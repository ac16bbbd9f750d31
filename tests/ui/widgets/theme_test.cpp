// The theme: both colour sets reach the painted widgets at once, the font is embedded, marked
// table rows, check boxes and drop-downs take their colours from the table, and the desktop's
// preference is read from the portal (played by this test on the private session bus that scripts/with-keyring starts).
#include "support/manual_clock.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/row_meaning.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelvora {
namespace {

// Leaves the application light, as every other test expects it.
class ThemeTest : public ::testing::Test {
protected:
  ~ThemeTest() override { applyTheme(*qApp, Theme::light); }
};

TEST_F(ThemeTest, EveryNameInTheStyleSheetBecomesAColour) {
  for (Theme theme : {Theme::light, Theme::dark}) {
    const QString sheet = themeStyleSheet(theme);
    const QRegularExpressionMatch left = QRegularExpression(QStringLiteral("@\\w+")).match(sheet);
    EXPECT_FALSE(left.hasMatch()) << themeName(theme).toStdString() << ": " << left.captured().toStdString();
    EXPECT_TRUE(sheet.contains(themeColours(theme).danger.name()));
  }
}

TEST_F(ThemeTest, ASwitchRepaintsWhatIsShownWithTheOtherColours) {
  QWidget window;
  window.resize(300, 200);
  auto* layout = new QVBoxLayout(&window);
  auto* card = new Card;
  card->body()->addWidget(new QLabel(QStringLiteral("Vaal Dam")));
  layout->addWidget(card);
  window.show();
  for (Theme theme : {Theme::dark, Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    const ThemeColours& c = themeColours(theme);
    const QImage picture = window.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(3, 3)), c.bg) << themeName(theme).toStdString();
    EXPECT_EQ(QColor(picture.pixel(card->geometry().center())), c.card);
    EXPECT_EQ(appliedTheme(), theme);
  }
}

// Date fields and the viewports of a table and a text box, which carry a style sheet of their own,
// shown in a window of their own.
std::unique_ptr<QWidget> ownSheetWidgets(const Clock& clock, QStandardItemModel& model) {
  auto window = std::make_unique<QWidget>();
  window->resize(320, 320);
  auto* layout = new QVBoxLayout(window.get());
  auto* empty = new DateField(clock);
  auto* dated = new DateField(clock);
  dated->setIsoDate(QStringLiteral("2025-03-05"));
  auto* disabled = new DateField(clock);
  disabled->setIsoDate(QStringLiteral("2025-03-08"));
  disabled->setEnabled(false);
  auto* table = new QTableView;
  table->setModel(&model);
  forgetStylesWithViewports(*table);
  auto* notes = new QPlainTextEdit(QStringLiteral("Vaaldam"));
  forgetStylesWithViewports(*notes);
  for (QWidget* widget : QList<QWidget*>{empty, dated, disabled, table, notes})
    layout->addWidget(widget);
  // Focus moves between the windows; the pictures compare the styles only.
  for (QWidget* child : window->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
  window->show();
  QApplication::processEvents();
  return window;
}

TEST_F(ThemeTest, WidgetsWithAStyleSheetOfTheirOwnFollowASwitch) {
  test::ManualClock clock;
  QStandardItemModel model(3, 2);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column)
      model.setItem(row, column, new QStandardItem(QStringLiteral("%1.%2").arg(row).arg(column)));
  model.setHorizontalHeaderLabels({QStringLiteral("Naam"), QStringLiteral("Punte")});
  applyTheme(*qApp, Theme::light);
  const auto switched = ownSheetWidgets(clock, model);
  const QImage light = switched->grab().toImage();
  applyTheme(*qApp, Theme::dark);
  QApplication::processEvents();
  const QImage dark = switched->grab().toImage();
  EXPECT_NE(dark, light);
  EXPECT_EQ(dark, ownSheetWidgets(clock, model)->grab().toImage());
  applyTheme(*qApp, Theme::light);
  QApplication::processEvents();
  EXPECT_EQ(switched->grab().toImage(), light);
}

TEST_F(ThemeTest, TheScreensFontIsInterAt15Pixels) {
  installInterFont(*qApp);
  EXPECT_EQ(QFontInfo(qApp->font()).family(), QStringLiteral("Inter"));
  EXPECT_EQ(qApp->font().pixelSize(), 15);
}

TEST_F(ThemeTest, MarkedRowsArePaintedFromTheColourTable) {
  QStandardItemModel model(4, 2);
  const RowMarks marks[] = {RowMarks(), RowMark::filler, RowMark::disqualified, RowMark::subZoneStart};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      auto* item = new QStandardItem;
      item->setData(static_cast<uint>(marks[row].toInt()), kRowMarksRole);
      model.setItem(row, column, item);
    }
  }
  QTableView view;
  view.setModel(&model);
  RowMeaningDelegate::install(&view);
  view.resize(400, 300);
  view.show();
  for (Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    const ThemeColours& c = themeColours(theme);
    const QImage picture = view.viewport()->grab().toImage();
    const auto at = [&](int row, int dy) {
      const QRect cell = view.visualRect(model.index(row, 0));
      return QColor(picture.pixel(cell.left() + 3, cell.top() + dy));
    };
    SCOPED_TRACE(themeName(theme).toStdString());
    EXPECT_EQ(at(0, 6), c.card);
    EXPECT_EQ(at(1, 6), c.accentSoft);
    QColor expected = c.disqualifiedBg;
    expected = blend(QColor(expected.red(), expected.green(), expected.blue()), c.card, expected.alphaF());
    EXPECT_NEAR(at(2, 6).red(), expected.red(), 2);
    EXPECT_NEAR(at(2, 6).green(), expected.green(), 2);
    EXPECT_EQ(at(3, 0), c.accent) << "the accent rule above a sub-zone's first row";
    EXPECT_EQ(at(3, 6), c.card);
  }
}

// The WCAG contrast of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a);
  const double y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// An unticked check box must be seen on a card in either theme: its box is drawn in the table's
// control colour, which stands out from the card as a control's edge must (3 : 1).
TEST_F(ThemeTest, AnUntickedCheckBoxIsOutlinedInTheControlColour) {
  Card card;
  auto* box = new QCheckBox(QStringLiteral("Championship cancelled"));
  card.body()->addWidget(box);
  card.show();
  for (Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    const ThemeColours& c = themeColours(theme);
    SCOPED_TRACE(themeName(theme).toStdString());
    EXPECT_GE(contrast(c.control, c.card), 3.0);
    const QImage picture = box->grab().toImage();
    int outline = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) outline += QColor(picture.pixel(x, y)) == c.control;
    EXPECT_GE(outline, 20) << "the box's edges in the control colour";
  }
}

// A drop-down's arrow area holds the card colour and the chevron, no bevelled button (it showed
// as a dark bar at the right edge).
TEST_F(ThemeTest, ADropDownShowsAChevronOnTheCardColour) {
  test::ManualClock clock;
  Card card;
  auto* choice = new ValueCombo;
  choice->setOptions({{QStringLiteral("M"), QStringLiteral("Male")}});
  choice->setCurrentValue(QStringLiteral("M"));
  auto* date = new DateField(clock);
  card.body()->addWidget(choice);
  card.body()->addWidget(date);
  card.show();
  for (Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    const ThemeColours& c = themeColours(theme);
    for (QWidget* field : {static_cast<QWidget*>(choice), static_cast<QWidget*>(date)}) {
      SCOPED_TRACE(themeName(theme).toStdString() + " " + field->metaObject()->className());
      const QImage picture = field->grab().toImage();
      // The right end inside the rounded border: whatever is not the card colour is the chevron,
      // a small mark, not a bar down the field.
      const QRect end(picture.width() - 26, 5, 22, picture.height() - 10);
      QRect marked;
      int marks = 0;
      for (int y = end.top(); y <= end.bottom(); ++y) {
        for (int x = end.left(); x <= end.right(); ++x) {
          if (QColor(picture.pixel(x, y)) == c.card) continue;
          marked |= QRect(x, y, 1, 1);
          ++marks;
        }
      }
      EXPECT_LE(marked.width(), 12);
      EXPECT_LE(marked.height(), 8);
      EXPECT_GT(marks, 6) << "the chevron";
    }
  }
}

TEST(ColorScheme, ValuesOfTheAppearanceSetting) {
  EXPECT_EQ(themeFromColorScheme(1), Theme::dark);
  EXPECT_EQ(themeFromColorScheme(2), Theme::light);
  EXPECT_EQ(themeFromColorScheme(0), std::nullopt);
  EXPECT_EQ(themeFromColorScheme(7), std::nullopt);
}

// The desktop portal's settings: ReadOne gives the value in one variant; a portal without
// ReadOne gives it in two through Read.
class FakePortal : public QDBusVirtualObject {
public:
  FakePortal(std::optional<uint> scheme, bool readOne) : m_scheme(scheme), m_readOne(readOne) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QVariantList args = message.arguments();
    const bool appearance = args.size() == 2 && args[0].toString() == QStringLiteral("org.freedesktop.appearance") &&
                            args[1].toString() == QStringLiteral("color-scheme");
    if (message.member() == QStringLiteral("ReadOne") && m_readOne && appearance && m_scheme) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*m_scheme))));
    } else if (message.member() == QStringLiteral("Read") && appearance && m_scheme) {
      const QDBusVariant inner(QVariant::fromValue(*m_scheme));
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
    } else if (message.member() == QStringLiteral("ReadOne") && !m_readOne) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                               QStringLiteral("no ReadOne")));
    } else {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("Requested setting not found")));
    }
    return true;
  }

private:
  std::optional<uint> m_scheme;
  bool m_readOne;
};

TEST(ColorScheme, ReadsTheDesktopPreferenceFromThePortal) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "no D-Bus session bus: run the tests through scripts/with-keyring";
  const struct {
    const char* name;
    std::optional<uint> scheme;
    bool readOne;
    Theme expected;
  } cases[] = {
      {"prefers dark", 1u, true, Theme::dark},
      {"prefers light", 2u, true, Theme::light},
      {"no preference", 0u, true, Theme::light},
      {"an older portal", 1u, false, Theme::dark},
      {"no such setting", std::nullopt, true, Theme::light},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The portal answers from its own connection and thread while the reader waits for it.
    const QString service = QStringLiteral("org.kelvora.TestPortal%1").arg(n++);
    QThread thread;
    thread.start();
    FakePortal portal(c.scheme, c.readOne);
    portal.moveToThread(&thread);
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, service);
    ASSERT_TRUE(own.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(own.registerService(service));
    EXPECT_EQ(systemTheme(PortalColorScheme(bus, service, 5000)), c.expected);
    own.unregisterService(service);
    own.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(service);
    thread.quit();
    thread.wait();
  }
  EXPECT_EQ(systemTheme(PortalColorScheme(bus, QStringLiteral("org.kelvora.NoPortal"), 5000)), Theme::light);
}

}  // namespace
}  // namespace kelvora
