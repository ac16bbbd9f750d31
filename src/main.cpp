// Kelvora's entry point: starts the host services and tables, builds the run's services once over
// the host, opens the main window and runs the event loop.
#include "src/desktop_identity.h"
#include "src/first_frame_probe.h"
#include "src/host_runtime.h"
#include "src/main_window_setup.h"
#include "src/native_host.h"
#include "ui/app/app_services.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_window.h"
#include "ui/frame/smoke_check.h"
#include "ui/texts/toolkit_language.h"
#include "ui/widgets/color_scheme.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <utility>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    // Asked now and answered while the host and the fonts are set up; waited for only when the
    // user has chosen no theme.
    const kelvora::PortalColorScheme desktopScheme;
    QPointer<kelvora::MainWindow> window;
    kelvora::HostRuntime runtime({std::nullopt, QString(), [&window] { return window.data(); }});
    const kelvora::AppConfig& config = runtime.config();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(config.identifier);
    const kelvora::StartOptions start = kelvora::applyDesktopIdentity(app, config);
    // The smoke run of ./run.sh: log in with the account on standard input, then end, with 0 once
    // the competitions list shows. A user's start never passes it.
    std::optional<kelvora::SmokeAccount> smokeAccount;
    if (start.smokeCheck) {
      smokeAccount = kelvora::readSmokeAccount(std::cin);
      if (!smokeAccount) {
        std::fprintf(stderr, "--smoke-check reads a user name and a password, a line each\n");
        return 2;
      }
    }
    kelvora::installInterFont(app);
    kelvora::ToolkitLanguage toolkitLanguage(app);

    // The services make the store, then paint the theme (the stored choice, else the desktop's
    // preference), then read the language and hand it to Qt's own widgets; the session is
    // restored by start().
    kelvora::AppServices::Options options;
    options.desktopTheme = [&desktopScheme] { return desktopScheme.preferredTheme(); };
    options.applyTheme = [&app](kelvora::Theme theme) { kelvora::applyTheme(app, theme); };
    options.chooserFolders = std::ref(runtime.chooserFolders());
    options.applyLanguage = [&toolkitLanguage](kelvora::Language lang) {
      toolkitLanguage.apply(lang);
    };
    options.publishTokenLater = true;
    kelvora::AppServices services(&runtime.host(), runtime.localStorage(), std::move(options));
    // A restart after an update first writes every waiting edit, so the new process finds them.
    runtime.host().setBeforeRelaunch([&services](auto done) {
      services.queue().flushAndWait([done = std::move(done)] { done(std::nullopt); });
    });
    kelvora::MainWindow mainWindow(services);
    window = &mainWindow;
    kelvora::applyWindowConfig(mainWindow, config.mainWindow);
    if (kelvora::firstFrameProbeWanted()) {
      QObject::connect(mainWindow.frame(), &kelvora::AppFrame::firstScreenPainted,
                       [] { kelvora::reportFirstFrame(); });
    }
    // The window icon waits for the first frame: reading its images loads the image plugins.
    QObject::connect(
        mainWindow.frame(), &kelvora::AppFrame::firstScreenPainted, &app,
        [&config] { QApplication::setWindowIcon(kelvora::applicationIcon(config)); },
        Qt::QueuedConnection);
    // The frame chooses between the login screen and the main view once the session is back.
    services.start();
    mainWindow.show();
    std::unique_ptr<kelvora::SmokeCheck> smokeCheck;
    int smokeResult = 1;
    if (smokeAccount) {
      smokeCheck = std::make_unique<kelvora::SmokeCheck>(
          services, *mainWindow.frame(), *smokeAccount,
          [](const QString& line) {
            std::printf("%s\n", line.toUtf8().constData());
            std::fflush(stdout);
          },
          [&](bool passed) {
            smokeResult = passed ? 0 : 1;
            mainWindow.close();  // as a user closes it: what waits to be written is written first
          });
    }
    const int result = QApplication::exec();
    return smokeAccount ? smokeResult : result;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Kelvora could not start: %s\n", error.what());
    return 1;
  }
}
