#include "support/ui/input_events.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace kelvora::test {

void turnWheelOver(QWidget* control, int notches) {
  const QPoint middle = control->rect().center();
  QWidget* under = control->childAt(middle);
  if (!under) under = control;
  const QPoint local = under->mapFrom(control, middle);
  QWheelEvent event(local, under->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Only a turn from the window system goes on to the parents and may give the focus; sendEvent
  // would mark it as the program's own.
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(under, &event);
}

bool chooseSuggestion(QLineEdit* field, const QString& typed, const QString& suggestion, Pick pick) {
  QWidget* window = field->window();
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, typed);
  QCompleter* completer = field->completer();
  if (!completer || !completer->popup()->isVisible()) return false;
  QAbstractItemView* list = completer->popup();
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    if (index.data().toString() != suggestion) continue;
    if (pick == Pick::keys) {
      list->setCurrentIndex(index);
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // A closed popup leaves no window active offscreen; a user's window has the focus again.
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return true;
  }
  return false;
}

}  // namespace kelvora::test
