#include "devserver/competition_store.h"

#include "devserver/api_failure.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kelvora::test {
namespace {

struct SyncRequest {
  std::string id;
  std::int64_t since = 0;
  std::vector<std::pair<std::string, Json>> changes;
};

SyncRequest readSyncRequest(const Json& body) {
  if (!body.is_object()) throw ApiFailure(400, "The sync request is not a JSON object.");
  SyncRequest request;
  auto id = body.find("competition");
  if (id == body.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    throw ApiFailure(400, "The sync request needs the competition id as text.");
  request.id = id->get<std::string>();

  auto since = body.find("since");
  if (since == body.end() || !since->is_number_integer() ||
      (since->is_number_unsigned() ? since->get<std::uint64_t>() > INT64_MAX
                                   : since->get<std::int64_t>() < 0))
    throw ApiFailure(400, "since must be a whole number, 0 or more.");
  request.since = since->get<std::int64_t>();

  auto changes = body.find("changes");
  if (changes == body.end() || !changes->is_array())
    throw ApiFailure(400, "changes must be a list.");
  const bool library = request.id == kLibraryId;
  for (const Json& change : *changes) {
    if (!change.is_object()) throw ApiFailure(400, "Each change must be a JSON object.");
    auto key = change.find("key");
    if (key == change.end() || !key->is_string() || key->get_ref<const std::string&>().empty())
      throw ApiFailure(400, "Each change needs its key as text.");
    const std::string& keyText = key->get_ref<const std::string&>();
    Json value = change.value("value", Json());
    if (library) {
      if (keyText.size() <= 3 || keyText.compare(0, 3, "rs:") != 0)
        throw ApiFailure(400, "Library changes need keys of the form rs:<id>.");
      if (!value.is_null() && !value.is_object())
        throw ApiFailure(400, "A library rule set must be a JSON object, or null to remove it.");
    }
    request.changes.emplace_back(keyText, std::move(value));
  }
  return request;
}

// `creator` is the id of the user who created the competition, empty for a new one.
void checkMayChange(const ServerUser& user, const SyncRequest& request, bool scorerRefused,
                    const std::string& creator) {
  if (request.changes.empty()) return;
  if (request.id == kLibraryId) {
    if (user.role != Role::Admin)
      throw ApiFailure(403, "Only an admin can change the rule-set library.");
    return;
  }
  if (user.role == Role::Viewer) throw ApiFailure(403, "Viewers cannot change competitions.");
  if (user.role == Role::Scorer && scorerRefused)
    throw ApiFailure(403, "This competition takes no more changes from scorers.");
  const bool deletes = std::any_of(request.changes.begin(), request.changes.end(),
                                   [](const auto& change) { return change.first == "deleted"; });
  if (deletes && user.role != Role::Admin && !creator.empty() && creator != user.id)
    throw ApiFailure(403, "Only an admin or the user who created a competition can delete it.");
}

Json item(const std::string& key, const Json& value) {
  return Json{{"key", key}, {"value", value}};
}

}  // namespace

const Json* CompetitionStore::Competition::value(const std::string& key) const {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second].value;
}

void CompetitionStore::Competition::put(const std::string& key, Json newValue) {
  auto it = index.find(key);
  if (it == index.end()) {
    index.emplace(key, entries.size());
    entries.push_back({key, std::move(newValue), rev});
  } else {
    entries[it->second].value = std::move(newValue);
    entries[it->second].rev = rev;
  }
}

bool CompetitionStore::Competition::deleted() const {
  const Json* mark = value("deleted");
  return mark && mark->is_boolean() && mark->get<bool>();
}

CompetitionStore::Competition* CompetitionStore::find(std::string_view id) {
  auto it = std::find_if(m_competitions.begin(), m_competitions.end(),
                         [&](const Competition& c) { return c.id == id; });
  return it == m_competitions.end() ? nullptr : &*it;
}

const CompetitionStore::Competition* CompetitionStore::find(std::string_view id) const {
  return const_cast<CompetitionStore*>(this)->find(id);
}

Json CompetitionStore::sync(const ServerUser& user, const Json& body) {
  SyncRequest request = readSyncRequest(body);
  const bool library = request.id == kLibraryId;
  Competition* competition = find(request.id);
  checkMayChange(user, request, !library && m_scorerRefused.count(request.id) > 0,
                 competition ? competition->createdBy : std::string());

  const auto deletedAnswer = [](const Competition& c) {
    return Json{{"ok", true}, {"rev", c.rev}, {"items", Json::array({item("deleted", true)})}};
  };
  // A deleted competition stays deleted: late changes to it are not kept.
  if (competition && !library && competition->deleted()) return deletedAnswer(*competition);

  if (!request.changes.empty()) {
    if (!competition) {
      m_competitions.push_back({});
      competition = &m_competitions.back();
      competition->id = request.id;
      competition->createdBy = user.id;
    }
    ++competition->rev;
    for (auto& [key, value] : request.changes) competition->put(key, std::move(value));
    competition->updatedAt = isoTimestampNow();
    competition->updatedByName = user.name;
    if (!library && competition->deleted()) return deletedAnswer(*competition);
  }

  if (!competition) return Json{{"ok", true}, {"rev", 0}, {"items", Json::array()}};
  // A revision this server never gave (its data were reset) counts as none: send everything.
  const std::int64_t since = request.since > competition->rev ? 0 : request.since;
  Json items = Json::array();
  for (const Entry& entry : competition->entries) {
    if (since == 0 ? !entry.value.is_null() : entry.rev > since)
      items.push_back(item(entry.key, entry.value));
  }
  return Json{{"ok", true}, {"rev", competition->rev}, {"items", std::move(items)}};
}

Json CompetitionStore::list() const {
  Json list = Json::array();
  for (const Competition& competition : m_competitions) {
    if (competition.id == kLibraryId) continue;
    Json entry{{"id", competition.id},
               {"name", ""},
               {"rev", competition.rev},
               {"updatedAt", competition.updatedAt}};
    if (const Json* meta = competition.value("meta"); meta && meta->is_object()) {
      if (auto name = meta->find("name"); name != meta->end() && name->is_string())
        entry["name"] = *name;
      auto details = meta->find("competition");
      if (details != meta->end() && details->is_object()) {
        auto dates = details->find("dates");
        if (dates != details->end() && dates->is_string() &&
            !dates->get_ref<const std::string&>().empty())
          entry["dates"] = *dates;
      }
    }
    if (competition.deleted()) entry["deleted"] = true;
    entry["createdBy"] = competition.createdBy;
    entry["updatedByName"] = competition.updatedByName;
    list.push_back(std::move(entry));
  }
  return list;
}

bool CompetitionStore::markDeleted(std::string_view id) {
  Competition* competition = id == kLibraryId ? nullptr : find(id);
  if (!competition) return false;
  if (competition->deleted()) return true;
  ++competition->rev;
  competition->put("deleted", true);
  competition->updatedAt = isoTimestampNow();
  return true;
}

bool CompetitionStore::purge(std::string_view id) {
  auto it = std::find_if(m_competitions.begin(), m_competitions.end(),
                         [&](const Competition& c) { return c.id == id; });
  if (it == m_competitions.end()) return false;
  m_competitions.erase(it);
  return true;
}

void CompetitionStore::refuseScorerUploads(const std::string& id, bool refuse) {
  if (refuse) {
    m_scorerRefused.insert(id);
  } else {
    m_scorerRefused.erase(id);
  }
}

std::optional<std::int64_t> CompetitionStore::revision(std::string_view id) const {
  const Competition* competition = find(id);
  if (!competition) return std::nullopt;
  return competition->rev;
}

Json CompetitionStore::values(std::string_view id) const {
  const Competition* competition = find(id);
  if (!competition) return Json();
  Json values = Json::object();
  for (const Entry& entry : competition->entries)
    if (!entry.value.is_null()) values[entry.key] = entry.value;
  return values;
}

Json CompetitionStore::toJson() const {
  Json competitions = Json::array();
  for (const Competition& competition : m_competitions) {
    Json entries = Json::array();
    for (const Entry& entry : competition.entries)
      entries.push_back({{"key", entry.key}, {"value", entry.value}, {"rev", entry.rev}});
    competitions.push_back({{"id", competition.id},
                            {"rev", competition.rev},
                            {"createdBy", competition.createdBy},
                            {"updatedByName", competition.updatedByName},
                            {"updatedAt", competition.updatedAt},
                            {"entries", std::move(entries)}});
  }
  return Json{{"competitions", std::move(competitions)},
              {"scorerUploadsRefused", Json(m_scorerRefused)}};
}

void CompetitionStore::loadJson(const Json& json) {
  auto fail = [](const std::string& what) {
    throw std::runtime_error("competition data: " + what);
  };
  if (!json.is_object()) fail("not a JSON object");
  const Json list = json.value("competitions", Json::array());
  if (!list.is_array()) fail("the competitions are not a list");
  auto text = [&](const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) fail(std::string("missing text field ") + key);
    return it->get<std::string>();
  };
  auto revision = [&](const Json& object) {
    auto it = object.find("rev");
    if (it == object.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0)
      fail("a revision is not a whole number, 0 or more");
    return it->get<std::int64_t>();
  };

  std::vector<Competition> competitions;
  for (const Json& stored : list) {
    if (!stored.is_object()) fail("a competition is not a JSON object");
    Competition competition;
    competition.id = text(stored, "id");
    for (const Competition& earlier : competitions)
      if (earlier.id == competition.id) fail("the competition " + competition.id + " occurs twice");
    competition.rev = revision(stored);
    competition.createdBy = text(stored, "createdBy");
    competition.updatedByName = text(stored, "updatedByName");
    competition.updatedAt = text(stored, "updatedAt");
    const Json entries = stored.value("entries", Json::array());
    if (!entries.is_array()) fail("the entries of " + competition.id + " are not a list");
    for (const Json& entry : entries) {
      if (!entry.is_object()) fail("an entry of " + competition.id + " is not a JSON object");
      const std::string key = text(entry, "key");
      if (competition.index.count(key))
        fail("the key " + key + " occurs twice in " + competition.id);
      competition.index.emplace(key, competition.entries.size());
      competition.entries.push_back({key, entry.value("value", Json()), revision(entry)});
    }
    competitions.push_back(std::move(competition));
  }
  std::set<std::string, std::less<>> refused;
  const Json refusedList = json.value("scorerUploadsRefused", Json::array());
  if (!refusedList.is_array()) fail("scorerUploadsRefused is not a list");
  for (const Json& id : refusedList) {
    if (!id.is_string()) fail("scorerUploadsRefused holds something other than text");
    refused.insert(id.get<std::string>());
  }
  m_competitions = std::move(competitions);
  m_scorerRefused = std::move(refused);
}

}  // namespace kelvora::test
