// The rules file (.kvrules) and the migration of rule sets of an older schema.
#pragma once

#include "core/model/json.h"
#include "core/model/rule_set.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// What parseRulesFile and migrateRuleSet throw; key() is the text key of the message.
class RuleFileError : public std::runtime_error {
 public:
  enum class Kind { NotRuleSet, NewerVersion };
  explicit RuleFileError(Kind kind);
  Kind kind() const { return m_kind; }
  // "fileNotRuleSet" or "fileNewerVersion".
  std::string_view key() const;

 private:
  Kind m_kind;
};

inline constexpr std::string_view kRulesFileFormat = "kelvora-rules";
inline constexpr std::string_view kRulesFileExtension = "kvrules";

// Beyond these a rules file is refused as not a rule set rather than risking memory.
inline constexpr std::size_t kMaxRulesFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxRulesFileDepth = 64;
inline constexpr std::size_t kMaxRulesFileObjectMembers = 10000;
inline constexpr int kMaxRuleDays = 1000;
inline constexpr std::size_t kMaxRuleZones = 1000;

// "format": "kelvora-rules" and then the rule set's keys, indented by two spaces, no final
// newline.
std::string rulesFileText(const RuleSet& rules);

// The file name of an exported set: its name, a space and its version, made safe, ".kvrules".
std::string rulesFileName(const RuleSet& rules);

// The migrated rule set of a rules file. Throws RuleFileError: NotRuleSet for text that is not
// JSON, not an object, without the format, with a schemaVersion that is not a number, without one
// of the sections structure, catch, handicaps, zonePlacing, individual and team, too large, too
// deeply nested, with an object of over kMaxRulesFileObjectMembers members, with over kMaxRuleDays
// days or kMaxRuleZones zones, or that cannot be migrated;
// NewerVersion for a schemaVersion above 1. The rule set is not validated here.
RuleSet parseRulesFile(std::string_view text);

// A rule set brought up to the current schema: a structure without maxSubZoneSize or rotation
// and a catch section without groups or species are completed; anything else is returned
// unchanged. Throws RuleFileError(NotRuleSet) when the rotation must be made and the structure
// has no list of zones or no usable day count or shift.
Json migrateRuleSet(const Json& rules);
RuleSet migrateRuleSet(const RuleSet& rules);

// days entries; entry r is (r * shift) modulo zoneCount, keeping the sign of r * shift, or 0
// without zones.
std::vector<int> rotationFromShift(int shift, int days, int zoneCount);

}  // namespace kelvora
