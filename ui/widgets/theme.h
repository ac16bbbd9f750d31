// The look of every screen: one colour table in two themes, applied as a palette plus one
// generated style sheet over the Fusion style.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QAbstractScrollArea;
class QApplication;
class QPalette;
class QWidget;

namespace kelvora {

enum class Theme { light, dark };

// "light" or "dark"; parseTheme gives nullopt for anything else.
QString themeName(Theme theme);
std::optional<Theme> parseTheme(const QString& text);

// The one source of colours: nothing else in the program names a colour of the screens.
struct ThemeColours {
  QColor bg;          // window background
  QColor card;        // cards, app bar, inputs, dialogs
  QColor text;
  QColor muted;       // secondary text, table heads, inactive tabs and links
  QColor border;      // borders and table rules
  QColor accent;      // buttons, brand, active states, guide borders
  QColor accentSoft;  // active home button, banners, filler rows, badges
  QColor danger;      // danger buttons and links, errors, invalid inputs
  QColor control;     // the box of a check box and the arrow of a drop-down: seen on a card
  QColor onAccent;    // text on an accent fill
  QColor warningText;
  QColor warningBg;
  QColor warningBorder;
  QColor disqualifiedBg;  // a faint red behind a disqualified angler's row
  QColor overLimitBg;     // a faint red behind a catch above the bag limit
  QColor overLimitBorder;
  QColor dim;  // laid over the window behind a modal question
};

const ThemeColours& themeColours(Theme theme);

// `over` laid over `under` at the given strength (0..1): what an opacity would paint.
QColor blend(const QColor& over, const QColor& under, double strength);

QPalette themePalette(Theme theme);
QString themeStyleSheet(Theme theme);

// Registers the embedded Inter faces once and makes Inter, 15 px, the application's font; the
// system's sans-serif stands in when the faces cannot be registered.
void installInterFont(QApplication& app);

// Sets the style (Fusion with the check box and drop-down arrow drawn from the colour table;
// once), the palette and the style sheet together, so a switch repaints every widget at once,
// and remembers the theme for painters that need colours the palette lacks.
void applyTheme(QApplication& app, Theme theme);

// The theme last applied to the application; light before any.
Theme appliedTheme();
const ThemeColours& appliedColours();

// Re-reads the style sheet for a widget whose `variant`, `active` or `invalid` property changed.
void repolish(QWidget* widget);

// The toolkit styles a widget it builds inside another (a scroll area's viewport, a date field's
// line) through that container, and then keeps the widget's style-sheet caches until the program
// ends. A style sheet of its own, `rules` or none, makes it forget them when the widget goes, so
// that pages made and given up all day leave nothing behind.
void forgetStylesWithWidget(QWidget& embedded, const QString& rules = {});
// The same for a scroll area's viewport, and for a table's also those of its headers.
void forgetStylesWithViewports(QAbstractScrollArea& area);

}  // namespace kelvora
