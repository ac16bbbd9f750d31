// What the rules tab and the rule-set library share: writing a rule set as a rules file, reading
// a chosen one, and the ways a rule set gets a fresh id.
#pragma once

#include "core/model/rule_set.h"
#include "data/host/file_helpers.h"
#include "ui/texts/text_key.h"

#include <QString>

#include <variant>

namespace kelvora {

// The file chooser's filter: rules files and JSON files.
FileFilter rulesOpenFilter();

// Offers the rules file of the set under its name and version; `done` hears the path, nullopt
// when the user cancelled.
void exportRuleSet(const FileHelpers& files, const RuleSet& rules, HostCallback<SavedPath> done);

// The migrated rule set of the file at `path`, or the text key of why it is none:
// fileNewerVersion, or fileNotRuleSet for anything else (unreadable, too large, not a rules file).
std::variant<RuleSet, TextKey> readRulesFile(const QString& path);

// A deep copy under a fresh id.
RuleSet copyWithNewId(const RuleSet& rules);

// True when a built-in set has this id.
bool isBuiltInId(const std::string& id);

}  // namespace kelvora
