/*
 * Holds the two colour tables and turns the chosen one into what Qt needs: a palette, a style
 * sheet filled in from a template, and a proxy style that draws two small marks itself. applyTheme
 * installs all three and records the theme's name as a property of the application object.
 * appliedTheme reads that name back, and through appliedColours the style and other painters find
 * their colours at paint time. No painter is handed a theme, so the property has to be right
 * before anything repaints. The last functions deal with single widgets, whose style-sheet state
 * Qt does not refresh or release by itself.
 */
#include "ui/widgets/theme.h"

#include "ui/reports/embedded_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace kelvora {

namespace {

// A single hex number gives a solid colour, while the form with four arguments carries its alpha
// last: 0x14 is 20 of 255, about 8 %. The translucent reds let what was painted beneath them show
// through. Fields stay in the order the struct declares them, as designated initialisers do not
// compile in another order.
const ThemeColours kLight{
    .bg = QColor(0xf4f6f5),
    .card = QColor(0xffffff),
    .text = QColor(0x17201c),
    .muted = QColor(0x6b7672),
    .border = QColor(0xdde3e0),
    .accent = QColor(0x1f6f4a),
    .accentSoft = QColor(0xe3f1ea),
    .danger = QColor(0xb3261e),
    .control = QColor(0x87928d),
    .onAccent = QColor(0xffffff),
    .warningText = QColor(0x6b4e00),
    .warningBg = QColor(0xfff4d6),
    .warningBorder = QColor(0xf0d78a),
    .disqualifiedBg = QColor(0xc0, 0x39, 0x2b, 0x14),
    .overLimitBg = QColor(0xc0, 0x39, 0x2b, 0x1a),
    .overLimitBorder = QColor(0xc0392b),
    .dim = QColor(0, 0, 0, 102),  // black at 40 %
};

// White on the light dark-theme green is too faint to read (contrast 2.5); the window's own dark
// colour on it reads as clearly as white does on the light theme's green.
const ThemeColours kDark{
    .bg = QColor(0x141917),
    .card = QColor(0x1d2421),
    .text = QColor(0xe8eeeb),
    .muted = QColor(0x93a09a),
    .border = QColor(0x2f3935),
    .accent = QColor(0x4fb784),
    .accentSoft = QColor(0x23382e),
    .danger = QColor(0xf2877f),
    .control = QColor(0x74827b),
    .onAccent = QColor(0x141917),
    .warningText = QColor(0xf3dd9a),
    .warningBg = QColor(0x3a3218),
    .warningBorder = QColor(0x5d5125),
    .disqualifiedBg = QColor(0xc0, 0x39, 0x2b, 0x30),
    .overLimitBg = QColor(0xc0, 0x39, 0x2b, 0x38),
    .overLimitBorder = QColor(0xc0392b),
    .dim = QColor(0, 0, 0, 102),  // black at 40 %
};

// Kept on the application object, so a test's application starts light like a real one.
const char* const kAppliedThemeProperty = "kelvoraTheme";
// Marks that the style is already installed. It lives on the application object like the theme's
// name, so a new application in the same process gets its own style.
const char* const kStyledProperty = "kelvoraStyled";

// Fusion, but the check box and the drop-down arrow take their colours from the colour table:
// Fusion outlines a check box in a darker shade of the window colour, which vanishes on a dark
// card.
class ThemedStyle : public QProxyStyle {
public:
  // The proxy style takes ownership of the Fusion style created here.
  ThemedStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  // Both drawings look up the colours at each paint, so one style object serves both themes and a
  // switch needs no new one. A down arrow in an area 40 px wide or more, and every other
  // primitive, is left to Fusion.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorCheckBox) return drawCheckBox(*option, *painter);
    if (element == PE_IndicatorArrowDown && option->rect.width() < 40) return drawArrow(*option, *painter);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

private:
  // Draws the box at the left of the given area, centred in its height. A partly checked box is
  // filled like a checked one and differs only in its mark, a dash instead of a tick.
  static void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const ThemeColours& c = appliedColours();
    const bool enabled = option.state & State_Enabled;
    const bool on = option.state & (State_On | State_NoChange);
    // Disabled colours are mixed half into the card instead of painted with opacity, so the result
    // stays solid and overlapping strokes do not add up.
    const auto faded = [&](const QColor& colour) { return enabled ? colour : blend(colour, c.card, 0.5); };
    // One pixel less than the area, and the half-pixel offset below, put a one-pixel outline on
    // whole pixels. In a 16 by 16 area the side is 15 and the box runs from 0.5 to 15.5, so the
    // stroke covers exactly 0 to 16 and stays sharp under antialiasing.
    const int side = std::min(option.rect.width(), option.rect.height()) - 1;
    const QRectF box(option.rect.x() + 0.5, option.rect.y() + (option.rect.height() - side) / 2 + 0.5, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The thicker focus outline needs both flags: with focus alone, as after a mouse click, the
    // box keeps its thin outline.
    const bool focused = (option.state & State_HasFocus) && (option.state & State_KeyboardFocusChange);
    painter.setPen(QPen(faded(on || focused ? c.accent : c.control), focused ? 2 : 1));
    painter.setBrush(faded(on ? c.accent : c.card));
    painter.drawRoundedRect(box, 3, 3);
    if (option.state & State_NoChange) {
      painter.setPen(QPen(faded(c.onAccent), 2, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                       QPointF(box.right() - side * 0.25, box.center().y()));
    } else if (on) {
      // The points are fractions of the side, so the tick grows with the box. With a side of 15 it
      // runs from (3.6, 7.8) down to (6.3, 10.5) and up to (11.4, 4.8), measured from the box's
      // corner.
      QPainterPath tick;
      tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
      tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
      tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
      // The stroke is 13 % of the side, 1.95 px for a side of 15. Sides of 12 and below get the
      // minimum of 1.6, so the tick does not thin out.
      painter.setPen(QPen(faded(c.onAccent), std::max(1.6, side * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // drawPath also fills with the current brush, which is still the one used for the box.
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(tick);
    }
    painter.restore();
  }

  // A small chevron, as the drop-downs' only mark.
  static void drawArrow(const QStyleOption& option, QPainter& painter) {
    const ThemeColours& c = appliedColours();
    const bool enabled = option.state & State_Enabled;
    const QPointF middle = QRectF(option.rect).center();
    // Half the chevron's width: 4 px where there is room, less in a narrow area so that a pixel is
    // left free on each side. An area 8 px wide gives 3, one of 10 px or more gives 4. The height
    // is half the width.
    const qreal half = std::min(4.0, option.rect.width() / 2.0 - 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(enabled ? c.control : blend(c.control, c.card, 0.5), 1.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({middle + QPointF(-half, -half / 2), middle + QPointF(0, half / 2),
                                    middle + QPointF(half, -half / 2)}));
    painter.restore();
  }
};

// Solid colours become #rrggbb. The others keep their alpha as a whole number from 0 to 255, not
// as the fraction web style sheets use: the light overLimitBg becomes rgba(192,57,43,26).
QString css(const QColor& colour) {
  if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

// The style sheet's template: @name stands for a colour of the table.
const char* const kSheet = R"(
QWidget { color: @text; }
QToolTip { background: @card; color: @text; border: 1px solid @border; padding: 4px 6px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }

QPushButton { background: @accent; color: @onAccent; border: 1px solid @accent; border-radius: 6px;
  padding: 6px 14px; font-weight: 600; min-height: 20px; }
QPushButton:hover { background: @accentHover; border-color: @accentHover; }
QPushButton:focus { border: 2px solid @text; padding: 5px 13px; }
QPushButton:disabled { background: @accentDisabled; border-color: @accentDisabled; color: @onAccentDisabled; }
QPushButton[variant="secondary"] { background: transparent; color: @accent; border: 1px solid @border; }
QPushButton[variant="secondary"]:hover { background: @accentSoft; }
QPushButton[variant="secondary"]:focus { border: 2px solid @accent; }
QPushButton[variant="secondary"]:disabled { color: @accentDisabled; border-color: @borderDisabled; background: transparent; }
QPushButton[variant="danger"] { background: transparent; color: @danger; border: 1px solid @danger; }
QPushButton[variant="danger"]:hover { background: @dangerSoft; }
QPushButton[variant="danger"]:focus { border: 2px solid @danger; }
QPushButton[variant="danger"]:disabled { color: @dangerDisabled; border-color: @dangerDisabled; background: transparent; }
QPushButton[variant="link"], QPushButton[variant="linkDanger"], QPushButton[variant="nav"] {
  background: transparent; border: none; padding: 2px 0; min-height: 0; font-weight: 400; }
QPushButton[variant="link"] { color: @accent; }
QPushButton[variant="linkDanger"] { color: @danger; }
QPushButton[variant="link"]:focus, QPushButton[variant="linkDanger"]:focus, QPushButton[variant="nav"]:focus {
  border: none; text-decoration: underline; padding: 2px 0; }
QPushButton[variant="link"]:disabled { color: @accentFaint; }
QPushButton[variant="linkDanger"]:disabled { color: @dangerFaint; }
QPushButton[variant="nav"] { color: @muted; padding: 4px 2px; }
QPushButton[variant="nav"]:hover { color: @text; }
QPushButton[variant="nav"][active="true"] { color: @accent; font-weight: 600; }

kelvora--SegmentedButtons { background: @card; border: 1px solid @border; border-radius: 6px; }
kelvora--SegmentedButtons QPushButton { background: transparent; color: @text; border: none;
  border-radius: 5px; padding: 5px 12px; font-weight: 400; }
kelvora--SegmentedButtons QPushButton:hover { background: @accentSoft; }
kelvora--SegmentedButtons QPushButton:focus { border: none; text-decoration: underline; }
kelvora--SegmentedButtons QPushButton[active="true"] { background: @accent; color: @onAccent; font-weight: 600; }

QLineEdit, QComboBox, QDateEdit, QSpinBox, QDoubleSpinBox, QPlainTextEdit, QTextEdit {
  background: @card; color: @text; border: 1px solid @border; border-radius: 6px; padding: 5px 8px;
  selection-background-color: @accent; selection-color: @onAccent; }
QLineEdit:focus, QComboBox:focus, QDateEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: @accent; }
QLineEdit:disabled, QComboBox:disabled, QDateEdit:disabled { color: @muted; background: @bg; }
QLineEdit[invalid="true"], QComboBox[invalid="true"], QDateEdit[invalid="true"] { border: 1px solid @danger; }
QLineEdit[overLimit="true"] { background: @overLimitBg; border: 1px solid @overLimitBorder; }
QComboBox QAbstractItemView { background: @card; color: @text; border: 1px solid @border;
  selection-background-color: @accentSoft; selection-color: @text; outline: none; }

QCheckBox, QRadioButton { spacing: 8px; }

QTabBar { qproperty-drawBase: 0; }
QTabWidget::pane { border: none; border-top: 1px solid @border; }
QTabBar::tab { background: transparent; color: @muted; border: none; border-bottom: 2px solid transparent;
  padding: 8px 14px; }
QTabBar::tab:hover { color: @text; }
QTabBar::tab:selected { color: @accent; border-bottom: 2px solid @accent; font-weight: 600; }

QTableView { background: @card; alternate-background-color: @card; color: @text; border: 1px solid @border;
  border-radius: 6px; gridline-color: @border; selection-background-color: @accentSoft; selection-color: @text; }
QHeaderView { background: transparent; }
QHeaderView::section { background: @card; color: @muted; border: none; border-bottom: 1px solid @border;
  padding: 6px 8px; font-size: 13px; font-weight: 600; }
QTableCornerButton::section { background: @card; border: none; }

QMenu { background: @card; color: @text; border: 1px solid @border; }
QMenu::item:selected { background: @accentSoft; }
QCalendarWidget QWidget { alternate-background-color: @bg; }
QCalendarWidget QToolButton { color: @text; background: transparent; }

kelvora--Card, kelvora--FoldSection { background: @card; border: 1px solid @border; border-radius: 8px; }
kelvora--Card QLabel, kelvora--FoldSection QLabel { background: transparent; }
kelvora--HowToBox { background: @card; border: 1px solid @accent; border-radius: 8px; }
kelvora--HowToBox QLabel { background: transparent; }
QPushButton#foldSummary, QPushButton#howToSummary { background: transparent; color: @text; border: none;
  text-align: left; font-weight: 600; padding: 0; min-height: 0; }
QPushButton#foldSummary:focus, QPushButton#howToSummary:focus { border: none; text-decoration: underline; }
kelvora--WarningBlock { background: @warningBg; border: 1px solid @warningBorder; border-radius: 6px; }
kelvora--WarningBlock QLabel { color: @warningText; background: transparent; }

QFrame#confirmCard { background: @card; border: 1px solid @border; border-radius: 8px; }
QFrame#confirmCard QLabel { background: transparent; border: none; }
QLabel#confirmTitle { font-size: 18px; font-weight: 600; }

QLabel[muted="true"] { color: @muted; }
QLabel[small="true"] { font-size: 12px; }
QLabel[error="true"] { color: @danger; }
QLabel[heading="true"] { font-size: 18px; font-weight: 600; }
)";

}  // namespace

// applyTheme stores this text and appliedTheme parses it again, so a name changed here must change
// in parseTheme too. Otherwise the theme would read back as light.
QString themeName(Theme theme) {
  return theme == Theme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The match is exact, capitals included.
std::optional<Theme> parseTheme(const QString& text) {
  if (text == QStringLiteral("light")) return Theme::light;
  if (text == QStringLiteral("dark")) return Theme::dark;
  return std::nullopt;
}

// The reference is to a constant table that lives as long as the program, so callers may keep it.
const ThemeColours& themeColours(Theme theme) {
  return theme == Theme::dark ? kDark : kLight;
}

// Each channel is mixed and rounded on its own. The light accent (31, 111, 74) at 0.5 over the
// white card gives (143, 183, 165). The alpha of both colours is ignored and the result is always
// solid, so a translucent colour passed in counts as if it were opaque. A strength outside 0 to 1
// can push a channel out of range and make the colour invalid.
QColor blend(const QColor& over, const QColor& under, double strength) {
  const auto mix = [strength](int a, int b) { return qRound(a * strength + b * (1.0 - strength)); };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                mix(over.blue(), under.blue()));
}

// Gives the colours to whatever the style draws without a rule from the style sheet. Where both
// name a colour, the sheet wins: tables get the card as their alternate row colour there, not the
// window background set here.
QPalette themePalette(Theme theme) {
  const ThemeColours& c = themeColours(theme);
  QPalette palette;
  // Each group is filled separately because disabled text differs: it is mixed half into the card,
  // (139, 144, 142) in the light theme. The other roles are the same in all three groups.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? blend(c.text, c.card, 0.5) : c.text;
    palette.setColor(group, QPalette::Window, c.bg);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, c.card);
    palette.setColor(group, QPalette::AlternateBase, c.bg);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::PlaceholderText, c.muted);
    palette.setColor(group, QPalette::Button, c.card);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::BrightText, c.danger);
    palette.setColor(group, QPalette::Highlight, c.accent);
    palette.setColor(group, QPalette::HighlightedText, c.onAccent);
    palette.setColor(group, QPalette::Link, c.accent);
    palette.setColor(group, QPalette::LinkVisited, c.accent);
    palette.setColor(group, QPalette::ToolTipBase, c.card);
    palette.setColor(group, QPalette::ToolTipText, c.text);
    palette.setColor(group, QPalette::Light, c.card);
    // These bevel shades all take the border colour, so edges drawn from the palette come out flat
    // and match the borders in the style sheet.
    palette.setColor(group, QPalette::Midlight, c.border);
    palette.setColor(group, QPalette::Mid, c.border);
    palette.setColor(group, QPalette::Dark, c.border);
    palette.setColor(group, QPalette::Shadow, blend(c.text, c.bg, 0.3));
  }
  return palette;
}

// Fills the template by plain text replacement. Shades that are not in the colour table are
// derived in the list below. Hover mixes 15 % of the text colour into the accent, which darkens it
// in the light theme, to (30, 99, 67), and lightens it in the dark one.
QString themeStyleSheet(Theme theme) {
  const ThemeColours& c = themeColours(theme);
  // Qt's style sheets know no opacity: half opacity is the colour blended half into the card.
  const std::pair<const char*, QColor> names[] = {
      {"@accentDisabled", blend(c.accent, c.card, 0.5)},
      {"@accentHover", blend(c.accent, c.text, 0.85)},
      {"@accentFaint", blend(c.accent, c.card, 0.3)},
      {"@accentSoft", c.accentSoft},
      {"@accent", c.accent},
      {"@onAccentDisabled", blend(c.onAccent, c.card, 0.75)},
      {"@onAccent", c.onAccent},
      {"@borderDisabled", blend(c.border, c.card, 0.5)},
      {"@dangerDisabled", blend(c.danger, c.card, 0.5)},
      {"@dangerFaint", blend(c.danger, c.card, 0.3)},
      {"@dangerSoft", blend(c.danger, c.card, 0.1)},
      {"@danger", c.danger},
      {"@warningText", c.warningText},
      {"@warningBg", c.warningBg},
      {"@warningBorder", c.warningBorder},
      {"@overLimitBg", c.overLimitBg},
      {"@overLimitBorder", c.overLimitBorder},
      {"@bg", c.bg},
      {"@card", c.card},
      {"@text", c.text},
      {"@muted", c.muted},
      {"@border", c.border},
  };
  // A name used in the template without an entry in the list stays in the sheet as written, so
  // both must be extended together. The values put in contain no @, so a later replacement cannot
  // touch an earlier one.
  QString sheet = QString::fromUtf8(kSheet);
  // Longer names first in the table, so "@accentSoft" is never read as "@accent" + "Soft".
  for (const auto& [name, colour] : names) sheet.replace(QLatin1String(name), css(colour));
  return sheet;
}

// Needs a live application, since fonts are registered with it. The static initialiser runs on the
// first call only; later calls just set the font again.
void installInterFont(QApplication& app) {
  static bool registered = [] {
    bool any = false;
    for (const char* face : {"Inter-Regular.otf", "Inter-Italic.otf", "Inter-SemiBold.otf",
                             "Inter-SemiBoldItalic.otf", "Inter-Bold.otf"}) {
      // A negative id means the face was refused. The |= does not short-circuit, so the remaining
      // faces are still registered after the first success, and one success is enough for Inter to
      // be chosen.
      any |= QFontDatabase::addApplicationFontFromData(embeddedFont(QLatin1String(face))) >= 0;
    }
    return any;
  }();
  QFont font = registered ? QFont(QStringLiteral("Inter"))
                          : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The hint steers Qt to a sans-serif face if the family named above cannot be matched.
  font.setStyleHint(QFont::SansSerif);
  // A size in pixels, like the font sizes in the style sheet, so that both keep their proportion
  // whatever the screen's point size.
  font.setPixelSize(15);
  app.setFont(font);
}

void applyTheme(QApplication& app, Theme theme) {
  // Only the first call on an application creates the style. Later switches change just the name,
  // the palette and the sheet.
  if (!app.property(kStyledProperty).toBool()) {
    // The application takes ownership of the style.
    app.setStyle(new ThemedStyle);
    app.setProperty(kStyledProperty, true);
  }
  // Recorded before the palette and the sheet are set, because setting them sends change events to
  // the widgets. Code that answers one by calling appliedColours() must already find the new
  // theme.
  app.setProperty(kAppliedThemeProperty, themeName(theme));
  app.setPalette(themePalette(theme));
  app.setStyleSheet(themeStyleSheet(theme));
}

// Falls back to light both without an application object and when the property was never set, as
// its text is then no theme name.
Theme appliedTheme() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) return Theme::light;
  return parseTheme(app->property(kAppliedThemeProperty).toString()).value_or(Theme::light);
}

// Looked up anew at each call. A reference kept across a theme switch goes on showing the old
// theme's colours, so painters should ask again at each paint.
const ThemeColours& appliedColours() {
  return themeColours(appliedTheme());
}

// Qt matches property selectors such as [variant="link"] when a widget is polished, not when the
// property changes. Set the property first and then call this: the old rules are dropped, the
// matching ones applied and a repaint scheduled.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

void forgetStylesWithWidget(QWidget& embedded, const QString& rules) {
  // An empty comment is a style sheet that adds no rule.
  embedded.setStyleSheet(rules.isEmpty() ? QStringLiteral("/**/") : rules);
}

// Acts on the viewports and headers the area has at the time of the call; one put in later needs a
// call of its own.
void forgetStylesWithViewports(QAbstractScrollArea& area) {
  forgetStylesWithWidget(*area.viewport());
  // A table's headers are scroll areas themselves, each with a viewport that the call above does
  // not reach. For other kinds of area the cast gives null and the step is skipped.
  if (auto* table = qobject_cast<QTableView*>(&area)) {
    forgetStylesWithWidget(*table->horizontalHeader()->viewport());
    forgetStylesWithWidget(*table->verticalHeader()->viewport());
  }
}

}  // namespace kelvora
