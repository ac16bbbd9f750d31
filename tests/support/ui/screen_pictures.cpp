#include "support/ui/screen_pictures.h"

#include "ui/widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelvora::test {

void expectTextsFit(QWidget& root, const QString& name) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root)) continue;
    const auto* text = qobject_cast<QLabel*>(widget);
    if ((text && !text->wordWrap() && !text->text().isEmpty()) ||
        qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
          << name.toStdString() << ": " << widget->metaObject()->className() << " cut";
    }
  }
}

void expectFittingAndApart(QWidget& root, const QString& name) {
  expectTextsFit(root, name);
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root) || !widget->layout()) continue;
    QList<QWidget*> children;
    for (int i = 0; i < widget->layout()->count(); ++i) {
      QWidget* child = widget->layout()->itemAt(i)->widget();
      if (child && child->isVisibleTo(&root)) children.append(child);
    }
    for (int i = 0; i < children.size(); ++i) {
      for (int j = i + 1; j < children.size(); ++j) {
        EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
            << name.toStdString() << ": " << children[i]->metaObject()->className() << " over "
            << children[j]->metaObject()->className();
      }
    }
  }
}

void expectNoLightSurfaces(const QImage& picture, const QString& name) {
  const ThemeColours& light = themeColours(Theme::light);
  QRect leftovers;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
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
  const QString folder = QStringLiteral(KELVORA_BINARY_DIR "/gallery");
  QDir().mkpath(folder);
  return picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void lookAt(QWidget& widget, const QString& name, int width, int height) {
  widget.resize(width, height);
  widget.show();
  // Nested layouts settle one level per pass of the event loop, as they do between frames.
  for (int pass = 0; pass < 8; ++pass) QApplication::processEvents();
  const QImage picture = widget.grab().toImage();
  expectFittingAndApart(widget, name);
  if (appliedTheme() == Theme::dark) expectNoLightSurfaces(picture, name);
  EXPECT_TRUE(savePicture(picture, name)) << name.toStdString();
}

}  // namespace kelvora::test
