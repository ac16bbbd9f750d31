// Checks and files for the pictures that screens and widgets are looked at in: texts must fit
// (or give way with an ellipsis), widgets must not cover each other, the page must not scroll
// sideways, a dark picture holds no light surface.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

namespace kelvora::test {

// The window sizes every screen is looked at in: the smallest the window may be, and the common
// small laptop's screen.
inline const QList<QSize> kScreenSizes{QSize(1024, 700), QSize(1366, 768)};

// Every visible one-line label and every button is at least as wide as it asks to be; the text
// shown in a choice or a text field fits it, unless the field cuts it with an ellipsis.
void expectTextsFit(QWidget& root, const QString& name);

// expectTextsFit; no two visible widgets of one layout cover each other, nor does a widget
// placed over a layout's widgets (one the layout does not manage) cover any of them; and no
// page scrolls sideways (a table or panel inside a page may).
void expectFittingAndApart(QWidget& root, const QString& name);

// No pixel of the light theme's page or card colour.
void expectNoLightSurfaces(const QImage& picture, const QString& name);

// Writes the picture as gallery/NAME.png in the build folder; false when it could not.
bool savePicture(const QImage& picture, const QString& name);

// Shows the widget at the size, checks it (texts fit, apart, dark without light surfaces) and
// saves its picture under the name.
void lookAt(QWidget& widget, const QString& name, QSize size);

// lookAt at each of kScreenSizes in turn, the picture named NAME-WIDTHxHEIGHT; the widget is
// left at the last size.
void lookAtEverySize(QWidget& widget, const QString& name);

// NAME-WIDTHxHEIGHT, as lookAtEverySize names its pictures.
QString sizedName(const QString& name, QSize size);

}  // namespace kelvora::test
