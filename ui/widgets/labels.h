// The typed looks of labels and buttons that the style sheet knows, so that no screen spells a
// style property by hand; and the label makers every screen uses.
#pragma once

class QAbstractButton;
class QString;
class QLabel;
class QWidget;

namespace kelvora {

// A label's look; flags combine (muted | small).
enum class TextLook : unsigned {
  plain = 0,
  muted = 1u << 0,    // secondary text in the muted colour
  small = 1u << 1,    // 12 px
  heading = 1u << 2,  // 18 px, semi-bold
  error = 1u << 3,    // in the danger colour
};

constexpr TextLook operator|(TextLook a, TextLook b) {
  return static_cast<TextLook>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasLook(TextLook look, TextLook part) {
  return (static_cast<unsigned>(look) & static_cast<unsigned>(part)) != 0;
}

// Gives the label exactly this look (nothing of an earlier one stays) and repaints it when the
// look changed after the label was shown.
void setLook(QLabel* label, TextLook look);
// Turns one part of the label's look on or off, keeping the rest.
void switchLook(QLabel* label, TextLook part, bool on);
TextLook lookOf(const QLabel* label);

// A label of plain text (names typed by users and server messages are never rich text).
QLabel* makeLabel(TextLook look, QWidget* parent, const QString& text = {});
inline QLabel* makePlainLabel(QWidget* parent, const QString& text = {}) {
  return makeLabel(TextLook::plain, parent, text);
}
// Small muted text that wraps, shown as plain text.
QLabel* makeHint(QWidget* parent);

enum class ButtonLook {
  primary,     // the filled accent button
  secondary,   // outlined
  danger,      // outlined in the danger colour
  link,        // text only, in the accent colour
  linkDanger,  // text only, in the danger colour
  nav,         // the app bar's links; `active` marks the current one
};

void setLook(QAbstractButton* button, ButtonLook look);

}  // namespace kelvora
