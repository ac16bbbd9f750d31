/*
 * Works out which tabs a competition offers, which of them shows, and the label and guide of each.
 * The functions hold no state: the caller keeps the chosen tab and asks again when a record opens
 * or turns into a trial or back.
 */
#include "ui/screens/competition/competition_tab_ids.h"

#include "core/model/sections.h"

#include <algorithm>

namespace kelvora {

std::vector<TabId> tabsOf(bool trials) {
  if (trials) return {TabId::trials};
  return {TabId::teams, TabId::draw, TabId::scoreCards, TabId::results, TabId::rules};
}

TabId shownTab(bool trials, TabId chosen) {
  if (trials) return TabId::trials;
  return chosen == TabId::trials ? TabId::teams : chosen;
}

TabId tabOnOpening(const Competition& competition, TabId chosen) {
  if (isTrials(competition)) return TabId::trials;
  // One day with a sub-zone is enough: with day 1 laid out and day 2 empty the chosen tab stays,
  // while a competition without days opens on teams, as any_of is false for an empty range.
  const bool laidOut = std::any_of(competition.days.begin(), competition.days.end(),
                                   [](const CompetitionDay& day) { return !day.subZones.empty(); });
  return laidOut ? chosen : TabId::teams;
}

TextKey tabLabel(TabId tab) {
  switch (tab) {
    case TabId::teams: return TextKey::teams;
    case TabId::draw: return TextKey::draw;
    case TabId::scoreCards: return TextKey::scoreCards;
    case TabId::results: return TextKey::results;
    case TabId::rules: return TextKey::rules;
    case TabId::trials: return TextKey::trials;
  }
  return TextKey::teams;
}

HelpTopicId tabTopic(TabId tab) {
  switch (tab) {
    case TabId::teams: return HelpTopicId::teams;
    case TabId::draw: return HelpTopicId::draw;
    case TabId::scoreCards: return HelpTopicId::scoreCards;
    case TabId::results: return HelpTopicId::results;
    case TabId::rules: return HelpTopicId::rules;
    case TabId::trials: return HelpTopicId::trials;
  }
  return HelpTopicId::teams;
}

}  // namespace kelvora
