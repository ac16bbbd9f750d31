// The one application window; the frame and its screens live inside it.
#pragma once

#include <QMainWindow>

namespace kelvora {

class AppFrame;
class AppServices;

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  // The services must outlive the window. Closing the window waits for the writes still due.
  explicit MainWindow(AppServices& services, QWidget* parent = nullptr);

  AppFrame* frame() const { return m_frame; }

private:
  AppServices& m_services;
  AppFrame* m_frame;
};

}  // namespace kelvora
