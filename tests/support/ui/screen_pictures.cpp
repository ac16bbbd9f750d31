/*
 * Shows a widget at a chosen size, renders it to an image, checks the geometry of its visible
 * children and saves the image as a PNG. lookAt is the path through the code: resize, show, let
 * the layouts settle, grab, check, save. The checks read widths and rectangles from the live
 * widgets, so they mean something only after the event loop has run. They use EXPECT macros, which
 * don't leave the function, so one run can report several faults and still write the picture.
 */
#include "support/ui/screen_pictures.h"

#include "ui/widgets/card.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelvora::test {

namespace {

// Names the widget in a failure message by its real class and object name, as in "home:
// QLabel#title"; a widget without an object name gives the class alone.
std::string describe(const QString& name, const QWidget* widget) {
  QString what = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) what += QLatin1Char('#') + widget->objectName();
  return (name + QStringLiteral(": ") + what).toStdString();
}

// Looks into nested layouts too: their widgets share the same parent widget, so a search of the
// top level alone would take them for floating ones.
bool managedBy(const QLayout* layout, const QWidget* widget) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() && managedBy(item->layout(), widget)) return true;
  }
  return false;
}

// The width a combo box has for its shown text.
int comboTextWidth(const QComboBox& combo) {
  // QComboBox::initStyleOption is protected, so the fields the style needs to place the edit field
  // are filled in here.
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = true;
  option.currentText = combo.currentText();
  return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

// The width a text field has for its text: its contents less the two pixels it keeps each side.
int lineEditTextWidth(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? 1 : 0;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  // With contents 100 wide and text margins of 5 and 0, the text has 100 - 5 - 0 - 4 = 91 pixels.
  return contents.width() - margins.left() - margins.right() - 4;
}

// A text field of a spin box, date field or editable choice belongs to it: not checked alone.
bool partOfAnotherControl(const QWidget* widget) {
  const QWidget* parent = widget->parentWidget();
  return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent);
}

// Widgets side by side in one layout must not cover each other.
void expectLayoutsApart(QWidget& root, const QString& name) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root) || !widget->layout()) continue;
    QList<QWidget*> children;
    for (int i = 0; i < widget->layout()->count(); ++i) {
      // Spacers and nested layouts give a null widget, so only the widgets this layout holds
      // directly are compared.
      QWidget* child = widget->layout()->itemAt(i)->widget();
      if (child && child->isVisibleTo(&root)) children.append(child);
    }
    for (int i = 0; i < children.size(); ++i) {
      // Starting at i + 1 tests each pair once. Neighbours may touch: one covering x 0 to 99 and
      // one starting at 100 share no pixel and don't intersect.
      for (int j = i + 1; j < children.size(); ++j) {
        EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
            << describe(name, children[i]) << " over " << children[j]->metaObject()->className();
      }
    }
  }
}

// A widget placed by hand over a widget whose children a layout arranges (a floating button)
// lies over whatever the layout puts under it.
void expectNothingFloatsOver(QWidget& root, const QString& name) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    QWidget* parent = widget->parentWidget();
    // Dialogs and popups can be children too, but as windows their geometry is in screen
    // coordinates and can't be compared with a sibling's.
    if (widget->isWindow() || !widget->isVisibleTo(&root) || !parent || !parent->layout()) continue;
    if (managedBy(parent->layout(), widget)) continue;
    for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == widget || other->isWindow() || !other->isVisibleTo(&root)) continue;
      // Both rectangles are in the coordinates of the shared parent, so they compare directly.
      EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
          << describe(name, widget) << " lies over " << other->metaObject()->className();
    }
  }
}

bool insideAnotherScrollArea(const QWidget* area, const QWidget* root) {
  if (area == root) return false;
  for (const QWidget* up = area->parentWidget(); up; up = up->parentWidget()) {
    // Tested before the stop at the root, so an area counts as inside when the root is itself a
    // scroll area.
    if (qobject_cast<const QScrollArea*>(up)) return true;
    if (up == root) return false;
  }
  return false;
}

// The outermost scrolling page never scrolls sideways; a table or panel inside it may.
void expectNoSidewaysPage(QWidget& root, const QString& name) {
  EXPECT_LE(root.minimumSizeHint().width(), root.width()) << describe(name, &root) << " is wider than the window";
  QList<QScrollArea*> areas = root.findChildren<QScrollArea*>();
  // findChildren leaves out the root, which may be the scrolling page.
  if (auto* self = qobject_cast<QScrollArea*>(&root)) areas.prepend(self);
  for (const QScrollArea* area : areas) {
    if (!area->isVisibleTo(&root) || insideAnotherScrollArea(area, &root)) continue;
    if (qobject_cast<const TableScroll*>(area)) continue;  // a table's own, which may
    // A maximum of 0 means the contents are no wider than the viewport.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << describe(name, area) << " scrolls sideways";
  }
}

}  // namespace

void expectTextsFit(QWidget& root, const QString& name) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root)) continue;
    const auto* text = qobject_cast<QLabel*>(widget);
    // Wrapping labels are left out because they can give up width by growing taller.
    if ((text && !text->wordWrap() && !text->text().isEmpty()) ||
        qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << describe(name, widget) << " cut";
    } else if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
      if (combo->isEditable() || qobject_cast<const ElidedCombo*>(combo)) continue;
      EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), comboTextWidth(*combo))
          << describe(name, widget) << " cuts \"" << combo->currentText().toStdString() << '"';
    } else if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // Other echo modes draw dots or nothing, so the width of the real text says nothing about
      // what is shown.
      if (partOfAnotherControl(edit) || edit->echoMode() != QLineEdit::Normal) continue;
      if (qobject_cast<const ElidedLineEdit*>(edit)) continue;  // cut with an ellipsis
      if (qobject_cast<const NumberField*>(edit)) continue;     // drawn in a shorter form
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), lineEditTextWidth(*edit))
          << describe(name, widget) << " cuts \"" << edit->text().toStdString() << '"';
    }
  }
}

void expectFittingAndApart(QWidget& root, const QString& name) {
  expectTextsFit(root, name);
  expectLayoutsApart(root, name);
  expectNothingFloatsOver(root, name);
  expectNoSidewaysPage(root, name);
}

void expectNoLightSurfaces(const QImage& picture, const QString& name) {
  const ThemeColours& light = themeColours(Theme::light);
  // Grows into the box around all the light pixels, so a bad picture gives one failure, not
  // thousands: pixels at (10, 5) and (20, 8) make a box 11 by 4.
  QRect leftovers;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // QColor::rgb() is always opaque, so the pixel's alpha is set to opaque before the two are
      // compared.
      const QRgb pixel = picture.pixel(x, y) | 0xff000000;
      // Brighter than any dark-theme text, so no smoothed letter can give them.
      if (pixel == light.card.rgb() || pixel == light.bg.rgb()) leftovers |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_TRUE(leftovers.isEmpty()) << name.toStdString() << ": light pixels within ("
                                   << leftovers.x() << ", " << leftovers.y() << ") "
                                   << leftovers.width() << " by " << leftovers.height();
}

bool savePicture(const QImage& picture, const QString& name) {
  // The macro must be a string literal, as it is joined to "/gallery" when compiling.
  const QString folder = QStringLiteral(KELVORA_BINARY_DIR "/gallery");
  // The result isn't needed: if the folder can't be made, save fails and returns false.
  QDir().mkpath(folder);
  return picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void lookAt(QWidget& widget, const QString& name, QSize size) {
  widget.resize(size);
  widget.show();
  // Nested layouts settle one level per pass of the event loop, as they do between frames.
  for (int pass = 0; pass < 8; ++pass) QApplication::processEvents();
  // Grabbed after the passes, so that the picture and the geometry checked next show the same
  // settled state.
  const QImage picture = widget.grab().toImage();
  expectFittingAndApart(widget, name);
  // Under the light theme these colours are the expected surfaces, so only a dark picture is
  // searched.
  if (appliedTheme() == Theme::dark) expectNoLightSurfaces(picture, name);
  EXPECT_TRUE(savePicture(picture, name)) << name.toStdString();
}

QString sizedName(const QString& name, QSize size) {
  return QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
}

void lookAtEverySize(QWidget& widget, const QString& name) {
  for (const QSize size : kScreenSizes) lookAt(widget, sizedName(name, size), size);
}

}  // namespace kelvora::test
