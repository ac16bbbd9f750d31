/*
 * Walks the accessible tree of a screen to find inputs without a name and toggles without an
 * effect. Both checks let the event loop settle first and share one depth-first walk. The naming
 * check only reads, while the toggle check presses the buttons, comparing a text snapshot of the
 * screen and the caller's state before and after each press. Presses are not undone, so the screen
 * and what it stores may be left changed.
 */
#include "support/ui/accessibility_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace kelvora::test {

namespace {

// Nested layouts settle one level per pass of the event loop.
void settle() {
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
}

// Depth first, in the order a reader's tree shows them; hidden parts are left out.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
  // A hidden node ends the walk for its whole subtree, so inputs on a hidden page are neither
  // checked nor pressed.
  if (!node || !node->isValid() || node->state().invisible) return;
  visit(node);
  for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), visit);
}

// The role decides, not the widget class, so a custom widget is checked once its interface reports
// one of these roles.
bool isInput(QAccessible::Role role) {
  switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
      return true;
    default:
      return false;
  }
}

// A choice's name falls back to its current entry: only its own name or a label counts here.
bool isNamed(QAccessibleInterface* node) {
  if (node->role() != QAccessible::ComboBox) return !node->text(QAccessible::Name).trimmed().isEmpty();
  const auto* widget = qobject_cast<const QWidget*>(node->object());
  return (widget && !widget->accessibleName().trimmed().isEmpty()) || !node->relations(QAccessible::Label).isEmpty();
}

// The editor inside a choice or a spin box is named through the field around it.
bool isPartOfField(QAccessibleInterface* node) {
  // Without this, a nameless spin box would be reported twice, once for itself and once for its
  // editor. Only the direct parent is looked at.
  QAccessibleInterface* parent = node->parent();
  return parent && (parent->role() == QAccessible::ComboBox || parent->role() == QAccessible::SpinBox);
}

// Names the object by up to four class names, outermost first, as in "QWidget > QGroupBox >
// QSpinBox". A line edit adds its text, or its placeholder when empty, to tell it from its
// neighbours.
QString describe(const QObject* object) {
  QStringList path;
  for (const QObject* o = object; o && path.size() < 4; o = o->parent()) {
    path.prepend(QString::fromLatin1(o->metaObject()->className()));
  }
  QString text = path.join(QStringLiteral(" > "));
  if (const auto* edit = qobject_cast<const QLineEdit*>(object)) {
    text += QStringLiteral(" \"") + (edit->text().isEmpty() ? edit->placeholderText() : edit->text()) + u'"';
  }
  return text;
}

// What a sighted user sees change: the shown widgets, their texts and the colours, not the
// buttons' own checked state.
QString shown(QWidget& root) {
  // The window colour is the only trace of a toggle that merely switches the colours.
  QStringList parts{root.palette().color(QPalette::Window).name()};
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    // Visibility is judged relative to the root, so the snapshot doesn't depend on the root itself
    // being shown.
    if (!widget->isVisibleTo(&root)) continue;
    QString part = QString::fromLatin1(widget->metaObject()->className());
    if (const auto* label = qobject_cast<QLabel*>(widget)) part += label->text();
    if (const auto* button = qobject_cast<QAbstractButton*>(widget)) part += button->text();
    if (const auto* edit = qobject_cast<QLineEdit*>(widget)) part += edit->text();
    if (const auto* combo = qobject_cast<QComboBox*>(widget)) part += combo->currentText();
    // Cells are read from the model, so rows scrolled out of sight count too; children of tree
    // rows are not read.
    if (const auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
      const QAbstractItemModel& model = *view->model();
      for (int column = 0; column < model.columnCount(); ++column)
        part += model.headerData(column, Qt::Horizontal).toString();
      for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
          part += model.index(row, column).data().toString();
    }
    parts.append(part);
  }
  return parts.join(u'\n');
}

// The shown, enabled checkable buttons that offer the toggle action, in tree order.
std::vector<QPointer<QObject>> toggleButtons(QWidget& root) {
  // Guarded pointers, because a toggle may rebuild the view and delete the buttons collected here.
  std::vector<QPointer<QObject>> found;
  walk(QAccessible::queryAccessibleInterface(&root), [&](QAccessibleInterface* node) {
    QAccessibleActionInterface* actions = node->actionInterface();
    if (node->state().checkable && !node->state().disabled && actions &&
        actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
      found.emplace_back(node->object());
  });
  return found;
}

bool isExclusive(const QObject* object) {
  const auto* button = qobject_cast<const QAbstractButton*>(object);
  return button && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

}  // namespace

QStringList unnamedInputs(QWidget& root) {
  settle();
  QStringList unnamed;
  walk(QAccessible::queryAccessibleInterface(&root), [&](QAccessibleInterface* node) {
    if (isInput(node->role()) && !isPartOfField(node) && !isNamed(node))
      unnamed.append(describe(node->object()));
  });
  return unnamed;
}

QStringList idleToggles(QWidget& root, const std::function<QString()>& state) {
  QStringList idle;
  // The buttons are collected anew for each position, since the previous press may have replaced
  // them. If a press leaves fewer buttons than the position reached, the walk ends there.
  for (std::size_t at = 0;; ++at) {
    settle();
    const std::vector<QPointer<QObject>> buttons = toggleButtons(root);
    if (at >= buttons.size()) break;
    const QPointer<QObject> button = buttons[at];
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
    const bool chosen = node->state().checked && isExclusive(button);
    // The snapshot and the name are both taken before the press, after which the button and its
    // interface may be gone.
    const QString before = state() + shown(root);
    const QString name = describe(button) + QStringLiteral(" \"") + node->text(QAccessible::Name) + u'"';
    node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    const bool changed = state() + shown(root) != before;
    // The chosen button of an exclusive group fails if anything changed, if it was deleted or if
    // it is no longer checked. The null test must come before the query for its state.
    if (chosen && (changed || !button || !QAccessible::queryAccessibleInterface(button)->state().checked)) {
      idle.append(name + QStringLiteral(": the chosen one let go"));
    } else if (!chosen && !changed) {
      idle.append(name);
    }
  }
  return idle;
}

void expectAccessible(QWidget& root, const std::function<QString()>& state, const QString& name) {
  // Names are checked first, while the screen is still as the caller built it; the toggle walk
  // alters it. Both use EXPECT, so one run reports the findings of both.
  const QStringList unnamed = unnamedInputs(root);
  EXPECT_TRUE(unnamed.isEmpty()) << name.toStdString() << ": inputs without a name:\n"
                                 << unnamed.join(u'\n').toStdString();
  const QStringList idle = idleToggles(root, state);
  EXPECT_TRUE(idle.isEmpty()) << name.toStdString() << ": toggles that do nothing:\n"
                              << idle.join(u'\n').toStdString();
}

}  // namespace kelvora::test
