/*
 * Answers each store call by doing its work at once on JSON texts in the key-value storage and
 * delivering the result on a later turn of the event loop. Readers parse a whole entry, then
 * filter or sort it in memory. A write applies the steps of its batch to copies in memory and only
 * then stores the entries it touched. The list's lines are cached by the first list() and shared
 * with write(), which drops them at the start and sets them again only on success.
 */
#include "data/store/local_record_store.h"

#include "core/model/json_fields.h"
#include "data/store/stored_json.h"

#include <QLocale>
#include <QMetaObject>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace kelvora {

namespace {

QString keyText(const char* key) { return QString::fromLatin1(key); }

// Runs the call now and answers on a later turn of the event loop, as the host does; an answer
// still waiting when its store goes is dropped with the context.
template <typename T, typename Work>
void answer(const QObject* context, StoreCallback<T> done, Work work) {
  // The work has finished before this function returns, so it may hold references to the caller's
  // arguments; only the result and the callback wait for the event loop.
  std::optional<StoreResult<T>> result;
  try {
    result.emplace(work());
  } catch (const std::exception& error) {
    // A failure reaches the caller through the callback, on the same later turn as a success, and
    // not as an exception from the call.
    result.emplace(HostError{storeErrorText(error)});
  }
  QMetaObject::invokeMethod(
      const_cast<QObject*>(context),
      [done = std::move(done), result = std::move(*result)]() mutable { done(std::move(result)); },
      Qt::QueuedConnection);
}

std::string idOf(const Json& item) {
  if (!item.is_object()) return {};
  const auto it = item.find("id");
  return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An item without a text id matches nothing, not even an empty id, whereas idOf gives an empty
// text for it. Removing by id therefore keeps such items in the entry.
bool hasId(const Json& item, const std::string& id) {
  if (!item.is_object()) return false;
  const auto it = item.find("id");
  return it != item.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

std::string textField(const Json& item, const char* key) {
  const auto it = item.find(key);
  return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Drops every item with the id, duplicates included, and keeps the order of the rest.
Json without(const Json& list, const std::string& id) {
  Json kept = Json::array();
  for (const Json& item : list) {
    if (!hasId(item, id)) kept.push_back(item);
  }
  return kept;
}

// The list's lines in stored order.
std::vector<RecordSummary> linesOf(const Json& records) {
  std::vector<RecordSummary> summaries;
  for (const Json& record : records) {
    // An item without an object has no line to show; it is kept as stored.
    if (!record.is_object()) continue;
    // A missing name or time becomes an empty text instead of failing the list; a record with an
    // empty updatedAt sorts after the dated ones.
    RecordSummary summary{idOf(record), textField(record, "name"), textField(record, "updatedAt"),
                          std::nullopt};
    const auto competition = record.find("competition");
    if (competition != record.end() && competition->is_object()) {
      const auto dates = competition->find("dates");
      if (dates != competition->end() && dates->is_string()) summary.dates = dates->get<std::string>();
    }
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

[[noreturn]] void unreadableEntry(const char* key, const char* reason) {
  throw StoreError(std::string("The local entry ") + key + " cannot be read: " + reason);
}

// The entries a batch touches, read once, changed in memory and written back together.
struct Entries {
  // Keyed by the pointer, not by the text. This works because callers pass the four key constants,
  // which as inline variables have one address in the whole program; an equal text at another
  // address would count as a different entry.
  std::map<const char*, Json> values;
  std::set<const char*> changed;
};

}  // namespace

// The locale is fixed, so the order of names does not change with the language settings of the
// machine.
LocalRecordStore::LocalRecordStore(KeyValueStorage& storage)
    : m_storage(storage), m_collator(QLocale(QLocale::English, QLocale::SouthAfrica)) {}

Json LocalRecordStore::read(const char* key, Json fallback) const {
  const std::optional<QString> text = m_storage.getItem(keyText(key));
  if (!text) return fallback;
  Json value = parseStoredJson(text->toStdString(), std::string("The local entry ") + key);
  return value.is_null() ? fallback : value;
}

Json LocalRecordStore::all() const {
  Json records = read(kCompetitionsKey, Json::array());
  if (!records.is_array()) unreadableEntry(kCompetitionsKey, "it is not a list");
  return records;
}

Json LocalRecordStore::allRules() const {
  Json rules = read(kRuleSetsKey, Json::array());
  if (!rules.is_array()) unreadableEntry(kRuleSetsKey, "it is not a list");
  return rules;
}

Json LocalRecordStore::allOutbox() const {
  Json outbox = read(kOutboxKey, Json{{"next", 1}, {"entries", Json::array()}});
  // The object check must come first, because looking up a key in a list or a number throws. A
  // missing "entries" or "next" reads as null here and fails its own check.
  if (!outbox.is_object() || !outbox["entries"].is_array() ||
      !json_codec::wholeNumber(outbox["next"], 1, kWholeOutbox)) {
    unreadableEntry(kOutboxKey, "it holds no list of entries with a next number");
  }
  return outbox;
}

RevisionMap LocalRecordStore::revisions() const {
  const Json stored = read(kSyncStateKey, Json::object());
  if (!stored.is_object()) unreadableEntry(kSyncStateKey, "it is not an object");
  RevisionMap revisions;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    const auto rev = json_codec::wholeNumber(it.value(), INT64_MIN, INT64_MAX);
    // One unreadable revision fails the whole call, so no caller gets a map that silently lacks a
    // record.
    if (!rev) throw StoreError("The stored revision of " + it.key() + " is not a whole number");
    revisions[it.key()] = *rev;
  }
  return revisions;
}

// Equal texts give false both ways round, which the stable sorts need in order to leave ties in
// stored order.
bool LocalRecordStore::before(const std::string& a, const std::string& b) const {
  return m_collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
}

void LocalRecordStore::list(StoreCallback<std::vector<RecordSummary>> done) {
  answer<std::vector<RecordSummary>>(m_answers.get(), std::move(done), [this] {
    // If reading the records throws, nothing is assigned, and the next list() tries the storage
    // again.
    if (!m_lines) m_lines = linesOf(all());
    // A copy is sorted, since the cached lines must stay in stored order to break ties the same
    // way each time.
    std::vector<RecordSummary> summaries = *m_lines;
    std::stable_sort(summaries.begin(), summaries.end(),
                     [this](const RecordSummary& a, const RecordSummary& b) {
                       // The arguments are swapped to put the newest first: "2024-05-02" comes
                       // ahead of "2024-05-01".
                       return before(b.updatedAt, a.updatedAt);
                     });
    return summaries;
  });
}

void LocalRecordStore::get(const std::string& id,
                           StoreCallback<std::optional<CompetitionRecord>> done) {
  answer<std::optional<CompetitionRecord>>(
      m_answers.get(), std::move(done), [this, id]() -> std::optional<CompetitionRecord> {
        for (const Json& record : all()) {
          // Only the matching record is decoded, so a malformed record elsewhere in the list does
          // not fail this call. An id that is not found is a successful answer holding nothing.
          if (hasId(record, id)) return readStoredRecord(record, id);
        }
        return std::nullopt;
      });
}

void LocalRecordStore::listRuleSets(StoreCallback<std::vector<RuleSet>> done) {
  answer<std::vector<RuleSet>>(m_answers.get(), std::move(done), [this] {
    std::vector<RuleSet> ruleSets;
    // Unlike get(), this decodes every item, so an exception from one rule set fails the whole
    // list.
    for (const Json& stored : allRules()) ruleSets.push_back(readStoredRuleSet(stored, idOf(stored)));
    std::stable_sort(ruleSets.begin(), ruleSets.end(), [this](const RuleSet& a, const RuleSet& b) {
      return before(a.name, b.name);
    });
    return ruleSets;
  });
}

void LocalRecordStore::syncStates(StoreCallback<RevisionMap> done) {
  answer<RevisionMap>(m_answers.get(), std::move(done), [this] { return revisions(); });
}

void LocalRecordStore::outbox(const std::string& id,
                              StoreCallback<std::vector<OutboxEntry>> done) {
  answer<std::vector<OutboxEntry>>(m_answers.get(), std::move(done), [this, id] {
    std::vector<OutboxEntry> entries;
    // Kept in a variable because at() returns a reference into it; looping straight over a
    // temporary would read a destroyed list.
    const Json outbox = allOutbox();
    for (const Json& stored : outbox.at("entries")) {
      // Besides choosing the record, this lets only objects through, which the value() calls below
      // need.
      if (!hasId(stored, id)) continue;
      OutboxEntry entry;
      entry.seq = json_codec::wholeNumber(stored.value("seq", Json()), INT64_MIN, INT64_MAX).value_or(0);
      entry.key = textField(stored, "key");
      entry.value = stored.value("value", Json());
      entry.time = textField(stored, "time");
      entries.push_back(std::move(entry));
    }
    return entries;
  });
}

void LocalRecordStore::outboxIds(StoreCallback<std::vector<std::string>> done) {
  answer<std::vector<std::string>>(m_answers.get(), std::move(done), [this] {
    std::vector<std::string> ids;
    const Json outbox = allOutbox();
    for (const Json& stored : outbox.at("entries")) {
      std::string id = idOf(stored);
      // Each id appears once, in the order of its first waiting change: changes for A, B, A give
      // A, B.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    return ids;
  });
}

void LocalRecordStore::write(StoreBatch batch, StoreCallback<HostDone> done) {
  answer<HostDone>(m_answers.get(), std::move(done), [this, &batch] {
    // Kept lines follow the records this batch writes; a failed batch leaves none kept.
    std::optional<std::vector<RecordSummary>> keptLines = std::exchange(m_lines, std::nullopt);
    Entries entries;
    // Reads an entry once; every later step of the batch changes the copy in memory.
    auto entry = [&](const char* key) -> Json& {
      // The references handed out stay valid while later steps add other entries, because a map
      // does not move its elements.
      auto it = entries.values.find(key);
      if (it == entries.values.end()) {
        Json value = key == kCompetitionsKey ? all()
                     : key == kRuleSetsKey   ? allRules()
                     : key == kOutboxKey     ? allOutbox()
                                             : read(kSyncStateKey, Json::object());
        if (!value.is_object() && key == kSyncStateKey) {
          unreadableEntry(kSyncStateKey, "it is not an object");
        }
        it = entries.values.emplace(key, std::move(value)).first;
      }
      // Asking for an entry marks it as changed, so even removing an id that is not there rewrites
      // the entry.
      entries.changed.insert(key);
      return it->second;
    };
    for (const StoreBatch::Step& step : batch.steps()) {
      if (const auto* s = std::get_if<StoreBatch::SaveRecord>(&step)) {
        Json& records = entry(kCompetitionsKey);
        // The saved record moves to the end: saving 1 in the list 1, 2, 3 leaves 2, 3, 1.
        records = without(records, s->record.id);
        records.push_back(s->record.toJson());
      } else if (const auto* s = std::get_if<StoreBatch::RemoveRecord>(&step)) {
        Json& records = entry(kCompetitionsKey);
        records = without(records, s->id);
      } else if (const auto* s = std::get_if<StoreBatch::SaveRuleSet>(&step)) {
        Json& rules = entry(kRuleSetsKey);
        rules = without(rules, s->rules.id);
        rules.push_back(s->rules.toJson());
      } else if (const auto* s = std::get_if<StoreBatch::RemoveRuleSet>(&step)) {
        Json& rules = entry(kRuleSetsKey);
        rules = without(rules, s->id);
      } else if (const auto* s = std::get_if<StoreBatch::SetSyncState>(&step)) {
        Json& revisions = entry(kSyncStateKey);
        if (s->rev) {
          revisions[s->id] = *s->rev;
        } else {
          revisions.erase(s->id);
        }
      } else if (const auto* s = std::get_if<StoreBatch::AddOutbox>(&step)) {
        // Comes before the outbox is asked for, so a step without changes neither reads nor
        // rewrites it.
        if (s->changes.empty()) continue;
        Json& outbox = entry(kOutboxKey);
        // Numbering goes on from the stored counter: with next at 7, two changes get 7 and 8, and
        // 9 is stored. The counter does not go back when entries are removed, so a number is not
        // used twice.
        std::int64_t next = outbox["next"].get<std::int64_t>();
        for (const Change& change : s->changes) {
          outbox["entries"].push_back(Json{{"key", change.key},
                                           {"value", change.value},
                                           {"time", change.time},
                                           {"id", s->id},
                                           {"seq", next++}});
        }
        outbox["next"] = next;
      } else if (const auto* s = std::get_if<StoreBatch::RemoveOutbox>(&step)) {
        Json& outbox = entry(kOutboxKey);
        Json kept = Json::array();
        for (const Json& stored : outbox["entries"]) {
          const bool mine = hasId(stored, s->id);
          const auto seq = json_codec::wholeNumber(stored.value("seq", Json()), INT64_MIN, INT64_MAX);
          // Keeps the changes of other records and those numbered after upTo, which may have been
          // added since the caller read the outbox. With upTo 8, this record's 7 and 8 go and 9
          // stays; an entry of its own without a readable number goes too.
          if (!mine || (seq && *seq > s->upTo)) kept.push_back(stored);
        }
        outbox["entries"] = std::move(kept);
      }
    }

    // Writes every changed entry; when the storage refuses one, puts back the ones already written.
    std::vector<std::pair<QString, std::optional<QString>>> written;
    for (const char* key : entries.changed) {
      const QString name = keyText(key);
      // Must be read before setItem replaces it, since it is the only copy of the old text to put
      // back.
      std::optional<QString> previous = m_storage.getItem(name);
      const QString text = QString::fromStdString(toJsonText(entries.values[key]));
      if (!m_storage.setItem(name, text)) {
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
          if (it->second) {
            m_storage.setItem(it->first, *it->second);
          } else {
            // The entry did not exist before the batch, so it is removed rather than left behind
            // with an empty text.
            m_storage.removeItem(it->first);
          }
        }
        throw StoreError("The local storage refused to keep " + std::string(key) +
                             "; nothing was changed");
      }
      written.emplace_back(name, std::move(previous));
    }
    // Without kept lines list() has not filled the cache yet, and it stays empty until then.
    // Otherwise untouched records get their old lines back, and changed ones are read from the
    // copy in memory, without parsing the storage again.
    if (keptLines) {
      const auto records = entries.values.find(kCompetitionsKey);
      m_lines = records == entries.values.end() ? std::move(keptLines) : linesOf(records->second);
    }
    return HostDone{};
  });
}

}  // namespace kelvora
