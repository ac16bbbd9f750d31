/*
 * Keeps the look of labels and buttons in dynamic properties on the widget itself, so there is no
 * other record to keep in step. A label's flags are read back from those properties, compared with
 * the wanted look, and written only when they differ; a button's variant goes the same way. A
 * changed widget is then repolished if it was polished before.
 */
#include "ui/widgets/labels.h"

#include "ui/widgets/theme.h"

#include <QAbstractButton>
#include <QLabel>

namespace kelvora {

namespace {

struct LookProperty {
  TextLook look;
  const char* name;
};
// Drives both writing and reading: a flag without a row here would be dropped by setLook and not
// reported by lookOf.
constexpr LookProperty kTextLooks[] = {{TextLook::muted, "muted"},
                                       {TextLook::small, "small"},
                                       {TextLook::heading, "heading"},
                                       {TextLook::error, "error"}};

const char* buttonVariant(ButtonLook look) {
  switch (look) {
    case ButtonLook::primary: return nullptr;
    case ButtonLook::secondary: return "secondary";
    case ButtonLook::danger: return "danger";
    case ButtonLook::link: return "link";
    case ButtonLook::linkDanger: return "linkDanger";
    case ButtonLook::nav: return "nav";
  }
  return nullptr;
}

// Only a widget the style has already seen needs to be told again.
void repolishIfShown(QWidget* widget) {
  if (widget->testAttribute(Qt::WA_WState_Polished)) repolish(widget);
}

}  // namespace

void setLook(QLabel* label, TextLook look) {
  if (lookOf(label) == look) return;
  for (const LookProperty& property : kTextLooks)
    label->setProperty(property.name, hasLook(look, property.look));
  repolishIfShown(label);
}

void switchLook(QLabel* label, TextLook part, bool on) {
  const auto bits = static_cast<unsigned>(lookOf(label));
  const auto partBits = static_cast<unsigned>(part);
  // Turning small (2) off in muted | small (3) gives 3 & ~2 = 1, muted alone.
  setLook(label, static_cast<TextLook>(on ? bits | partBits : bits & ~partBits));
}

TextLook lookOf(const QLabel* label) {
  TextLook look = TextLook::plain;
  // A property that was never set reads as false, so a new label counts as plain.
  for (const LookProperty& property : kTextLooks)
    if (label->property(property.name).toBool()) look = look | property.look;
  return look;
}

QLabel* makeLabel(TextLook look, QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  setLook(label, look);
  return label;
}

QLabel* makeHint(QWidget* parent) {
  QLabel* hint = makeLabel(TextLook::muted | TextLook::small, parent);
  hint->setWordWrap(true);
  return hint;
}

void setLook(QAbstractButton* button, ButtonLook look) {
  const char* variant = buttonVariant(look);
  // For primary the value is an invalid QVariant, which makes setProperty remove the property; a
  // new button already matches it.
  const QVariant value = variant ? QVariant(QString::fromLatin1(variant)) : QVariant();
  if (button->property("variant") == value) return;
  button->setProperty("variant", value);
  repolishIfShown(button);
}

}  // namespace kelvora
