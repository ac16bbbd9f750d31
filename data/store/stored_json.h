// Reading what the stores keep as JSON text: a text that cannot be read fails with an error that
// names the record, rule set or queued change it belongs to.
#pragma once

#include "core/model/competition.h"
#include "core/model/json.h"
#include "core/model/rule_set.h"
#include "data/store/record_store.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvora {

// What a store method fails with; its text is the method's error.
class StoreError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The JSON of one stored text; throws StoreError with `what` (as "the stored competition x")
// in its message.
Json parseStoredJson(std::string_view text, const std::string& what);

// A record read from its stored JSON, passed through normalizeRecord; throws StoreError naming
// the record's id.
CompetitionRecord readStoredRecord(const Json& stored, const std::string& id);

// A library rule set from its stored JSON, brought up to date; throws StoreError naming it.
RuleSet readStoredRuleSet(const Json& stored, const std::string& id);

// The message of an error, for the error text of a store method.
QString storeErrorText(const std::exception& error);

}  // namespace kelvora
