// The views the frame hosts, each made through one function here; the frame knows no screen
// class by name.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kelvora {

class AppServices;

// The competitions list; `open` is called with the id of the competition to open.
QWidget* makeCompetitionsList(AppServices& services, std::function<void(QString)> open,
                              QWidget* parent);
// One competition; `back` returns to the list.
QWidget* makeCompetitionScreen(AppServices& services, QString id, std::function<void()> back,
                               QWidget* parent);
QWidget* makeRuleSetLibrary(AppServices& services, QWidget* parent);
QWidget* makeSettingsScreen(AppServices& services, QWidget* parent);
QWidget* makeHelpPage(AppServices& services, QWidget* parent);
// Placed under the app bar for the whole run; it shows itself only when an update was found.
QWidget* makeUpdateBanner(AppServices& services, QWidget* parent);

}  // namespace kelvora
