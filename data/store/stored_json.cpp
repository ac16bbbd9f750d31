/*
 * Turns stored JSON into model objects, reporting failures as a StoreError that names the entry.
 * The SQL store parses a column's text here first, then passes the result to a reader, and turns
 * what is thrown into its answer through storeErrorText.
 */
#include "data/store/stored_json.h"

#include "core/model/rules_file.h"
#include "data/store/normalize_record.h"

namespace kelvora {

namespace {

[[noreturn]] void unreadable(const std::string& what, const char* reason) {
  throw StoreError(what + " cannot be read: " + reason);
}

}  // namespace

Json parseStoredJson(std::string_view text, const std::string& what) {
  try {
    return parseJson(text);
  } catch (const JsonError& error) {
    unreadable(what, error.what());
  }
}

CompetitionRecord readStoredRecord(const Json& stored, const std::string& id) {
  const std::string what = "The stored competition " + id;
  // Checked outside the try, so that the handlers below cannot wrap this error in a second "cannot
  // be read".
  if (!stored.is_object()) unreadable(what, "it is not an object");
  try {
    return normalizeRecord(CompetitionRecord::fromJson(stored));
  } catch (const RuleFileError&) {
    // Caught ahead of the general handler, which would give the exception's own text instead.
    unreadable(what, "its rules cannot be brought up to date");
  } catch (const std::exception& error) {
    unreadable(what, error.what());
  }
}

RuleSet readStoredRuleSet(const Json& stored, const std::string& id) {
  const std::string what = "The library rule set " + id;
  if (!stored.is_object()) unreadable(what, "it is not an object");
  try {
    return RuleSet::fromJson(migrateRuleSet(stored));
  } catch (const RuleFileError&) {
    unreadable(what, "it cannot be brought up to date");
  } catch (const std::exception& error) {
    unreadable(what, error.what());
  }
}

QString storeErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace kelvora
