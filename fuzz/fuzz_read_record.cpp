// Any JSON read as a stored record never throws, and what it writes reads back to an equal record
// that writes the same text. Any JSON validated as a rule set gives findings, never an exception.
#include "core/model/competition.h"
#include "core/model/rule_validation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kelvora::Json json;
  try {
    json = kelvora::parseJson(text);
  } catch (const kelvora::JsonError&) {
    return 0;
  }
  kelvora::validateRuleSet(json);
  const auto record = kelvora::CompetitionRecord::fromJson(json);
  const kelvora::Json written = record.toJson();
  const auto again = kelvora::CompetitionRecord::fromJson(written);
  if (!(again == record)) std::abort();
  if (kelvora::toJsonText(again.toJson()) != kelvora::toJsonText(written)) std::abort();
  return 0;
}
