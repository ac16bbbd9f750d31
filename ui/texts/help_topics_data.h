// The help topic rows that the build generates from help_topics.json; read through help_topics.h.
#pragma once

#include "ui/texts/help_topic_id.h"

#include <cstddef>

namespace kelvora {

struct RawLocalText {
  const char* af;  // UTF-8
  const char* en;  // UTF-8
};

struct RawHelpTopic {
  const char* id;  // ASCII
  RawLocalText title;
  RawLocalText intro;
  const RawLocalText* steps;
  std::size_t stepCount;
  const RawLocalText* tips;
  std::size_t tipCount;
};

// Indexed by HelpTopicId.
extern const RawHelpTopic kHelpTopicRows[kHelpTopicCount];

}  // namespace kelvora
