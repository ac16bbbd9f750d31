/*
 * Creates the screens and the update banner for the frame and returns them as plain widgets under
 * the given parent, while navigation goes back to the frame through the functions passed in.
 */
#include "ui/frame/frame_views.h"

#include "ui/app/app_services.h"
#include "ui/frame/update_banner.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/screens/settings/help_page.h"
#include "ui/screens/rules/rule_set_library_screen.h"
#include "ui/screens/settings/settings_screen.h"

#include <utility>

namespace kelvora {

QWidget* makeCompetitionsList(AppServices& services, std::function<void(QString)> open,
                              QWidget* parent) {
  auto* list = new CompetitionsListScreen(services, parent);
  list->setObjectName(QStringLiteral("competitionsList"));
  // The list is also the receiver, so the connection and the `open` stored in it end with the
  // list.
  QObject::connect(list, &CompetitionsListScreen::openCompetition, list,
                   [open = std::move(open)](const QString& id) {
                     // An empty `open` is allowed, and the frame's fallback passes one; calling an
                     // empty std::function would throw.
                     if (open) open(id);
                   });
  return list;
}

QWidget* makeCompetitionScreen(AppServices& services, QString id, std::function<void()> back,
                               QWidget* parent) {
  // `id` is taken by value, so the screen does not depend on the frame's current view, which
  // changes before the screen is deleted.
  auto* screen = new CompetitionScreen(services, std::move(id), std::move(back), parent);
  screen->setObjectName(QStringLiteral("competitionScreen"));
  return screen;
}

QWidget* makeRuleSetLibrary(AppServices& services, QWidget* parent) {
  return new RuleSetLibraryScreen(services, parent);
}

QWidget* makeSettingsScreen(AppServices& services, QWidget* parent) {
  return new SettingsScreen(services, parent);
}

QWidget* makeHelpPage(AppServices& services, QWidget* parent) { return new HelpPage(services, parent); }

QWidget* makeUpdateBanner(AppServices& services, QWidget* parent) {
  return new UpdateBanner(services, parent);
}

}  // namespace kelvora
