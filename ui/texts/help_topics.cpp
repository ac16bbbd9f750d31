/*
 * Turns the generated UTF-8 rows into Qt strings and looks topics up by id or by name. The enum
 * value serves as the row index throughout, so HelpTopicId and the rows must keep the same order.
 * Converted texts are built once, while names are read straight from the rows.
 */
#include "ui/texts/help_topics.h"

#include "ui/texts/help_topics_data.h"

namespace kelvora {

namespace {

LocalText toLocal(const RawLocalText& raw) {
  return {QString::fromUtf8(raw.af), QString::fromUtf8(raw.en)};
}

std::vector<LocalText> toList(const RawLocalText* items, std::size_t count) {
  std::vector<LocalText> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(toLocal(items[i]));
  return list;
}

// Built on the first call and kept until the program ends, so the references that helpTopic hands
// out stay valid. C++ runs this initialiser once even when several threads call.
const std::array<HelpTopic, kHelpTopicCount>& topics() {
  static const std::array<HelpTopic, kHelpTopicCount> all = [] {
    std::array<HelpTopic, kHelpTopicCount> built;
    for (std::size_t i = 0; i < kHelpTopicCount; ++i) {
      const RawHelpTopic& raw = kHelpTopicRows[i];
      built[i] = {toLocal(raw.title), toLocal(raw.intro), toList(raw.steps, raw.stepCount),
                  toList(raw.tips, raw.tipCount)};
    }
    return built;
  }();
  return all;
}

}  // namespace

const HelpTopic& helpTopic(HelpTopicId id) {
  return topics()[static_cast<std::size_t>(id)];
}

const std::array<HelpTopicId, kHelpTopicCount>& helpTopicOrder() {
  // The rows are generated in display order.
  static const std::array<HelpTopicId, kHelpTopicCount> order = [] {
    std::array<HelpTopicId, kHelpTopicCount> ids{};
    for (std::size_t i = 0; i < kHelpTopicCount; ++i) ids[i] = static_cast<HelpTopicId>(i);
    return ids;
  }();
  return order;
}

QString helpTopicName(HelpTopicId id) {
  return QString::fromLatin1(kHelpTopicRows[static_cast<std::size_t>(id)].id);
}

// The match is exact and case-sensitive; an unknown name gives none.
std::optional<HelpTopicId> findHelpTopic(QStringView name) {
  for (std::size_t i = 0; i < kHelpTopicCount; ++i) {
    if (QLatin1StringView(kHelpTopicRows[i].id) == name) return static_cast<HelpTopicId>(i);
  }
  return std::nullopt;
}

}  // namespace kelvora
