#include "ui/widgets/first_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kelvora {

namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& widget, std::function<void()> then)
      : QObject(&widget), m_widget(widget), m_then(std::move(then)) {
    widget.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_widget && event->type() == QEvent::Paint) {
      m_widget.removeEventFilter(this);
      // The rest of the frame is painted and flushed before the event loop runs timers again.
      QTimer::singleShot(0, &m_widget, std::move(m_then));
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& m_widget;
  std::function<void()> m_then;
};

}  // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> then) {
  new FirstPaintWatch(widget, std::move(then));
}

}  // namespace kelvora
