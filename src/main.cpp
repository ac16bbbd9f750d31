// Kelvora's entry point: builds the configuration, opens the main window, runs the event loop.
#include "src/app_config.h"
#include "src/main_window_setup.h"
#include "ui/frame/main_window.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    const kelvora::AppConfig config = kelvora::buildAppConfig();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(config.identifier);

    kelvora::MainWindow window;
    kelvora::applyWindowConfig(window, config.mainWindow);
    window.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Kelvora could not start: %s\n", error.what());
    return 1;
  }
}
