// A screen as a screen reader meets it: its widget tree walked through QAccessible. Every input
// must have a name, and every checkable button must answer the toggle action the reader sends as
// it answers a click.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kelvora::test {

// The shown inputs under the root (text and number fields, choices, date fields, check boxes)
// whose accessible name is empty, each described by its class and the widgets around it.
QStringList unnamedInputs(QWidget& root);

// Sends the toggle action to every shown, enabled checkable button under the root, one after the
// other, and lists those that changed nothing: neither `state` (what the screen stores or shows
// beyond its widgets, such as the record) nor the shown texts and widgets. The chosen button of
// an exclusive choice must instead stay chosen and change nothing. Buttons are taken by their
// place in the tree, so a view drawn anew by a toggle is walked on from the same place.
QStringList idleToggles(QWidget& root, const std::function<QString()>& state);

// Both walks, each finding a test failure under the screen's name.
void expectAccessible(QWidget& root, const std::function<QString()>& state, const QString& name);

}  // namespace kelvora::test
