// Any bytes: parseRulesFile either throws RuleFileError or gives a rule set that validates
// without throwing and whose file text reads back to the same rule set.
#include "core/model/rule_validation.h"
#include "core/model/rules_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const kelvora::RuleSet rules = kelvora::parseRulesFile(text);
    kelvora::validateRuleSet(rules);
    kelvora::rotationRepeatsZone(rules);
    const std::string written = kelvora::rulesFileText(rules);
    if (!(kelvora::parseRulesFile(written) == rules)) std::abort();
  } catch (const kelvora::RuleFileError&) {
  }
  return 0;
}
