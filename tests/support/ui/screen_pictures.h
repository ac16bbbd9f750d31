// Checks and files for the pictures that screens and widgets are looked at in: one-line texts
// must fit, widgets side by side must not overlap, a dark picture holds no light surface.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace kelvora::test {

// Every visible one-line label and every button is at least as wide as it asks to be.
void expectTextsFit(QWidget& root, const QString& name);

// expectTextsFit, and no two visible widgets of one layout cover each other.
void expectFittingAndApart(QWidget& root, const QString& name);

// No pixel of the light theme's page or card colour.
void expectNoLightSurfaces(const QImage& picture, const QString& name);

// Writes the picture as gallery/NAME.png in the build folder; false when it could not.
bool savePicture(const QImage& picture, const QString& name);

// Shows the widget at the size, checks it (texts fit, apart, dark without light surfaces) and
// saves its picture under the name.
void lookAt(QWidget& widget, const QString& name, int width = 1024, int height = 700);

}  // namespace kelvora::test
