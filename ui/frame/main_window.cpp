#include "ui/frame/main_window.h"

#include <QLabel>

namespace kelvora {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  auto* placeholder = new QLabel(QStringLiteral("Kelvora"), this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
}

}  // namespace kelvora
