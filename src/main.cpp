// Kelvora's entry point: starts the host services and tables, builds the run's services once over
// the host, opens the main window and runs the event loop.
#include "src/desktop_identity.h"
#include "src/host_runtime.h"
#include "src/main_window_setup.h"
#include "src/native_host.h"
#include "ui/frame/app_services.h"
#include "ui/frame/main_window.h"
#include "ui/widgets/color_scheme.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <exception>
#include <utility>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    QPointer<kelvora::MainWindow> window;
    kelvora::HostRuntime runtime({std::nullopt, QString(), [&window] { return window.data(); }});
    const kelvora::AppConfig& config = runtime.config();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(config.identifier);
    kelvora::applyDesktopIdentity(app, config);
    kelvora::installInterFont(app);

    // The services make the store, then paint the theme (the stored choice, else the desktop's
    // preference), then read the language; the session is restored by start().
    kelvora::AppServices::Options options;
    options.desktopTheme = [] { return kelvora::PortalColorScheme().preferredTheme(); };
    options.applyTheme = [&app](kelvora::Theme theme) { kelvora::applyTheme(app, theme); };
    kelvora::AppServices services(&runtime.host(), runtime.localStorage(), std::move(options));
    // A restart after an update first writes every waiting edit, so the new process finds them.
    runtime.host().setBeforeRelaunch([&services](auto done) {
      services.queue().flushAndWait([done = std::move(done)] { done(std::nullopt); });
    });
    kelvora::MainWindow mainWindow(services);
    window = &mainWindow;
    kelvora::applyWindowConfig(mainWindow, config.mainWindow);
    // The frame chooses between the login screen and the main view once the session is back.
    services.start();
    mainWindow.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Kelvora could not start: %s\n", error.what());
    return 1;
  }
}
