#include "ui/frame/main_window.h"

#include "ui/frame/app_services.h"

#include <QLabel>

namespace kelvora {

MainWindow::MainWindow(AppServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services) {
  auto* placeholder = new QLabel(QStringLiteral("Kelvora"), this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
  m_services.attachWindow(this);
}

}  // namespace kelvora
