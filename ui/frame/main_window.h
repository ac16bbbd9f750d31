// The one application window; the frame and its screens live inside it.
#pragma once

#include <QMainWindow>

namespace kelvora {

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace kelvora
