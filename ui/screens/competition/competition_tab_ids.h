// The tabs of a competition and which of them shows: an ordinary competition has five, a
// selection trial the one trials tab.
#pragma once

#include "core/model/competition.h"
#include "ui/texts/help_topic_id.h"
#include "ui/texts/text_key.h"

#include <vector>

namespace kelvora {

enum class TabId { teams, draw, scoreCards, results, rules, trials };

// The tab bar's tabs in their order.
std::vector<TabId> tabsOf(bool trials);

// The tab shown for the chosen one: a trial always shows its trials tab, and an ordinary
// competition whose chosen tab is trials (it was a trial a moment ago) shows its teams.
TabId shownTab(bool trials, TabId chosen);

// The tab chosen when a record is opened: trials for a trial, teams while no day is laid out,
// else the tab chosen so far.
TabId tabOnOpening(const Competition& competition, TabId chosen);

TextKey tabLabel(TabId tab);
// The guide of the tab: the topic keys equal the tab keys.
HelpTopicId tabTopic(TabId tab);

}  // namespace kelvora
