// A broken draw rule: what the draw checks report and the draw screen shows as a warning.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kelvora {

enum class DrawIssueKind {
  RepeatPeg,
  OutsidePeg,
  LastAndFirst,
  NotSamePeg,
  FeederFifths,
  FeederEnds
};
inline constexpr std::string_view kDrawIssueKindNames[] = {
    "repeatPeg", "outsidePeg", "lastAndFirst", "notSamePeg", "feederFifths", "feederEnds"};
// The catalogue key of each kind's message, in the same order.
inline constexpr std::string_view kDrawIssueTextKeys[] = {"breakRepeatPeg",    "breakOutsidePeg",
                                                          "breakLastAndFirst", "breakNotSamePeg",
                                                          "breakFeederFifths", "breakFeederEnds"};

// Only the fields of the kind are filled; the others keep their defaults.
struct DrawIssue {
  DrawIssueKind kind = DrawIssueKind::RepeatPeg;
  std::string team;  // a team id
  int day = 0;       // all kinds but outsidePeg
  std::string peg;   // repeatPeg: zone letter and peg number, no side
  std::string zone;  // lastAndFirst; feederEnds: the sector of the later day
  std::string next;  // lastAndFirst: the zone after `zone`
  int times = 0;     // outsidePeg: the team's outside pegs
  int limit = 0;     // outsidePeg: the fair share
  bool operator==(const DrawIssue&) const = default;

  static DrawIssue repeatPeg(std::string team, int day, std::string peg) {
    DrawIssue issue = of(DrawIssueKind::RepeatPeg, std::move(team), day);
    issue.peg = std::move(peg);
    return issue;
  }
  static DrawIssue outsidePeg(std::string team, int times, int limit) {
    DrawIssue issue = of(DrawIssueKind::OutsidePeg, std::move(team), 0);
    issue.times = times;
    issue.limit = limit;
    return issue;
  }
  static DrawIssue lastAndFirst(std::string team, int day, std::string zone, std::string next) {
    DrawIssue issue = of(DrawIssueKind::LastAndFirst, std::move(team), day);
    issue.zone = std::move(zone);
    issue.next = std::move(next);
    return issue;
  }
  static DrawIssue notSamePeg(std::string team, int day) {
    return of(DrawIssueKind::NotSamePeg, std::move(team), day);
  }
  static DrawIssue feederFifths(std::string team) {
    return of(DrawIssueKind::FeederFifths, std::move(team), 1);
  }
  static DrawIssue feederEnds(std::string team, int day, std::string zone) {
    DrawIssue issue = of(DrawIssueKind::FeederEnds, std::move(team), day);
    issue.zone = std::move(zone);
    return issue;
  }

 private:
  static DrawIssue of(DrawIssueKind kind, std::string team, int day) {
    DrawIssue issue;
    issue.kind = kind;
    issue.team = std::move(team);
    issue.day = day;
    return issue;
  }
};

}  // namespace kelvora
