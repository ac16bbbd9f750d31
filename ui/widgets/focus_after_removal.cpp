#include "ui/widgets/focus_after_removal.h"

#include <QWidget>

namespace kelvora {

namespace {

// Hidden on purpose, itself or a parent: a row just added to a layout is shown only on the next
// pass of the event loop, and may take the focus before that.
bool hiddenOnPurpose(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
  return false;
}

}  // namespace

bool focusAfterRemoval(std::initializer_list<QWidget*> candidates) {
  for (QWidget* candidate : candidates) {
    if (!candidate || hiddenOnPurpose(candidate) || !candidate->isEnabled() || candidate->focusPolicy() == Qt::NoFocus)
      continue;
    candidate->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

}  // namespace kelvora
