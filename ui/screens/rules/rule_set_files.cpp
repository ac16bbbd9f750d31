/*
 * Carries rule sets to and from rules files: exporting hands a name and text to the save dialog,
 * while reading takes a bounded number of bytes and returns a text key on failure instead of
 * throwing. The id helpers let callers add a set without overwriting one that already has the same
 * id.
 */
#include "ui/screens/rules/rule_set_files.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/ids.h"
#include "core/model/rules_file.h"

#include <QFile>

#include <algorithm>

namespace kelvora {

FileFilter rulesOpenFilter() {
  return FileFilter{QStringLiteral("Kelvora"),
                    {QString::fromLatin1(kRulesFileExtension.data(), kRulesFileExtension.size()),
                     QStringLiteral("json")}};
}

void exportRuleSet(const FileHelpers& files, const RuleSet& rules, HostCallback<SavedPath> done) {
  // Narrower than rulesOpenFilter: a plain JSON file may be opened, but exporting offers only the
  // rules file extension.
  const FileFilter filter{QStringLiteral("Kelvora"),
                          {QString::fromLatin1(kRulesFileExtension.data(), kRulesFileExtension.size())}};
  files.saveFile(QString::fromStdString(rulesFileName(rules)), QString::fromStdString(rulesFileText(rules)),
                 filter, std::move(done));
}

std::variant<RuleSet, TextKey> readRulesFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return TextKey::fileNotRuleSet;
  // One byte past the limit is enough for the parser to refuse a file that is too large.
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxRulesFileBytes) + 1);
  // A read that fails midway still returns the bytes it got, so only the file's error state
  // reveals it.
  if (file.error() != QFileDevice::NoError) return TextKey::fileNotRuleSet;
  try {
    return parseRulesFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const RuleFileError& error) {
    return error.kind() == RuleFileError::Kind::NewerVersion ? TextKey::fileNewerVersion
                                                              : TextKey::fileNotRuleSet;
  } catch (const std::exception&) {
    return TextKey::fileNotRuleSet;
  }
}

// Only the id differs; the name stays the same, so a caller who wants to tell the two apart
// renames the copy.
RuleSet copyWithNewId(const RuleSet& rules) {
  RuleSet copy = rules;
  copy.id = newId();
  return copy;
}

bool isBuiltInId(const std::string& id) {
  const auto& builtIns = builtInRuleSets();
  return std::any_of(builtIns.begin(), builtIns.end(), [&](const RuleSet& set) { return set.id == id; });
}

}  // namespace kelvora
