// How the desktop knows Kelvora: the window icon, the name of its desktop entry (which carries the
// menu icon), and its answers to --version and --help; also the command line's options.
#pragma once

#include "src/app_config.h"

#include <QIcon>

class QApplication;

namespace kelvora {

// The configuration's PNG icons, compiled into the program, each at the size it was drawn at.
QIcon applicationIcon(const AppConfig& config);

// What the command line asked for besides --version and --help.
struct StartOptions {
  // --smoke-check, for ./run.sh --smoke only (not shown by --help).
  bool smokeCheck = false;
};

// Gives the application its desktop entry name; answers --version or --help on the standard
// output and ends the process, before any window opens, as it does for an unknown option. The
// window icon is set apart (QApplication::setWindowIcon with applicationIcon): reading its
// images loads the image plugins, which the first frame can do without.
StartOptions applyDesktopIdentity(QApplication& app, const AppConfig& config);

}  // namespace kelvora
