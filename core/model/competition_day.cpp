/*
 * Maps a competition day and the records nested in it to and from JSON. Each type has one generic
 * field list giving a key, a codec and a member per line, and both readEntity and writeEntity take
 * that list, so the two directions share their keys and codecs. A day can also be written without
 * its four keyed maps, by running the same list through a filter that stands in front of the
 * writer.
 */
#include "core/model/competition_day.h"

namespace kelvora {

namespace c = json_codec;

namespace {
using SlotKindCodec = c::Enum<SlotKind, kSlotKindNames>;
using Ids = c::Optional<c::Map<c::Text>>;
using Marks = c::Optional<c::Map<c::Bool>>;
}  // namespace

// Generic in both parameters: `e` is the object being filled or the const one being written, and
// `io` is whatever handles the fields. A new member needs its line in such a list to take part in
// reading and writing.
constexpr auto groupCatchFields = [](auto& io, auto& e) {
  io.template field<c::Number>("fish", e.fish);
  io.template field<c::Number>("weightKg", e.weightKg);
};

GroupCatch GroupCatch::fromJson(const Json& json) {
  return readEntity<GroupCatch>(json, groupCatchFields);
}

Json GroupCatch::toJson() const { return writeEntity(*this, groupCatchFields); }

constexpr auto catchFields = [](auto& io, auto& e) {
  io.template field<c::Number>("fish", e.fish);
  io.template field<c::Number>("weightKg", e.weightKg);
  io.template field<c::Optional<c::Map<c::Entity<GroupCatch>>>>("groups", e.groups);
};

Catch Catch::fromJson(const Json& json) { return readEntity<Catch>(json, catchFields); }

Json Catch::toJson() const { return writeEntity(*this, catchFields); }

constexpr auto slotFields = [](auto& io, auto& e) {
  io.template field<SlotKindCodec>("kind", e.kind);
  io.template field<c::Text>("peg", e.peg);
  io.template field<c::Optional<c::Text>>("anglerId", e.anglerId);
  io.template field<c::Optional<c::Text>>("sourcePeg", e.sourcePeg);
};

Slot Slot::fromJson(const Json& json) { return readEntity<Slot>(json, slotFields); }

Json Slot::toJson() const { return writeEntity(*this, slotFields); }

constexpr auto subZoneFields = [](auto& io, auto& e) {
  io.template field<c::Text>("zone", e.zone);
  io.template field<c::Int>("index", e.index);
  io.template field<c::List<c::Entity<Slot>>>("slots", e.slots);
};

SubZone SubZone::fromJson(const Json& json) { return readEntity<SubZone>(json, subZoneFields); }

Json SubZone::toJson() const { return writeEntity(*this, subZoneFields); }

// Also run with FieldCounter and LayoutWriter by toJsonWithoutKeyedMaps. LayoutWriter knows its
// four maps by the key text used here, so a key renamed here must be renamed there too.
constexpr auto competitionDayFields = [](auto& io, auto& e) {
  io.template field<c::Int>("day", e.day);
  io.template field<c::List<c::Entity<SubZone>>>("subZones", e.subZones);
  io.template field<c::Map<c::Entity<Catch>>>("catches", e.catches);
  io.template field<c::Map<c::Number>>("anglerPenalties", e.anglerPenalties);
  io.template field<c::Map<c::Number>>("teamPenalties", e.teamPenalties);
  io.template field<c::Map<c::Bool>>("teamBonus", e.teamBonus);
  io.template field<Ids>("substitutes", e.substitutes);
  io.template field<Ids>("takeovers", e.takeovers);
  io.template field<Marks>("disqualified", e.disqualified);
  io.template field<c::TrueFlag>("cancelled", e.cancelled);
};

CompetitionDay CompetitionDay::fromJson(const Json& json) {
  return readEntity<CompetitionDay>(json, competitionDayFields);
}

Json CompetitionDay::toJson() const { return writeEntity(*this, competitionDayFields); }

namespace {
// Hands every field but the four keyed maps on to the writer.
class LayoutWriter {
 public:
  explicit LayoutWriter(FieldWriter& writer) : m_writer(writer) {}
  template <class C, class T>
  void field(const char* key, const T& value) {
    // As a string_view the key is compared by its characters; `key == "catches"` would compare
    // addresses.
    const std::string_view name = key;
    if (name == "catches" || name == "anglerPenalties" || name == "teamPenalties" ||
        name == "teamBonus")
      return;
    m_writer.field<C>(key, value);
  }

 private:
  // Held by reference, so the writer must outlive this filter.
  FieldWriter& m_writer;
};
}  // namespace

Json CompetitionDay::toJsonWithoutKeyedMaps() const {
  FieldCounter counter;
  competitionDayFields(counter, *this);
  Json out = Json::object();
  // The counter ran over all ten fields, though the filter passes on only six, so the four maps
  // are not taken off the reservation. An `extra` that is not an object adds nothing to it.
  reserveMembers(out, counter.count + (extra.is_object() ? extra.size() : 0));
  FieldWriter writer(out, raw);
  LayoutWriter layout(writer);
  competitionDayFields(layout, *this);
  writer.appendExtra(extra);
  return out;
}

}  // namespace kelvora
