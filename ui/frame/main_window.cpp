#include "ui/frame/main_window.h"

#include "ui/frame/app_frame.h"
#include "ui/app/app_services.h"
#include "ui/frame/sync_triggers.h"

namespace kelvora {

MainWindow::MainWindow(AppServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_frame(new AppFrame(services, this)) {
  setCentralWidget(m_frame);
  m_services.attachWindow(this);
  watchApplicationState(m_services.syncLoop(), this);
  // What the first screen does without waits for it to be painted.
  connect(
      m_frame, &AppFrame::firstScreenPainted, this,
      [this] {
        m_services.restorePublishToken();
        watchNetworkReachability(m_services.syncLoop(), this);
      },
      Qt::QueuedConnection);
}

}  // namespace kelvora
