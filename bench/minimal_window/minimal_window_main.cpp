// The start benchmark's yardstick: the least a Qt Widgets program does to show a window with one
// label, built as Kelvora is and at Kelvora's window size, reporting its first painted frame
// through the same probe.
#include "src/first_frame_probe.h"
#include "ui/widgets/first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Kelvora"));
  label.resize(1280, 800);
  if (kelvora::firstFrameProbeWanted()) {
    kelvora::afterFirstPaint(label, [] { kelvora::reportFirstFrame(); });
  }
  label.show();
  return QApplication::exec();
}
