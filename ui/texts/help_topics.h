// The twelve help topics, written in both languages; they do not go through the text catalogue.
#pragma once

#include "ui/texts/help_topic_id.h"
#include "ui/texts/text_catalogue.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace kelvora {

struct HelpTopic {
  LocalText title;
  LocalText intro;
  std::vector<LocalText> steps;  // shown numbered
  std::vector<LocalText> tips;   // shown as a bulleted list under "Tips"
};

const HelpTopic& helpTopic(HelpTopicId id);

// The display order of the help page.
const std::array<HelpTopicId, kHelpTopicCount>& helpTopicOrder();

// The id as stored and as the competition tabs spell it, e.g. "scoreCards".
QString helpTopicName(HelpTopicId id);
std::optional<HelpTopicId> findHelpTopic(QStringView name);

}  // namespace kelvora
