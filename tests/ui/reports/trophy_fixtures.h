// Shared by the prize-giving report tests: a record with hand-placed results, and a written
// report read back as rows of text and as the texts printed bold.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "support/scoring_builders.h"
#include "ui/reports/report_fixtures.h"

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace kelvora::test {

// A competition whose results are set by hand, so that every place is read straight off the case.
struct PlacedField {
  CompetitionRecord record;
  CompetitionResults results;

  explicit PlacedField(int days = 1) {
    record.name = "Vaal Open 2026";
    record.rules.name = "Club rules";
    record.rules.catchRules.weightDecimals = 3;
    for (int d = 1; d <= days; ++d) record.competition.days.push_back(makeDay(d));
  }

  void team(const std::string& id, const std::string& name, double position, double points = 0, double fish = 0,
            double kg = 0, std::optional<std::string> region = std::nullopt) {
    Team team = makeTeam(id);
    team.name = name;
    team.region = std::move(region);
    record.competition.teams.push_back(team);
    TeamResult result;
    result.teamId = id;
    result.position = position;
    result.totalPoints = points;
    result.totalFish = fish;
    result.totalWeightKg = kg;
    results.teams.push_back(result);
  }

  // An angler who fished; his days are {points, fish, kg} per day, each with a peg.
  AnglerResult& angler(const std::string& id, const std::string& name, const std::string& teamId, double position,
                       double points, double fish, double kg, const std::vector<std::vector<double>>& days = {}) {
    Angler angler = makeAngler(id, teamId, "A");
    angler.name = name;
    record.competition.anglers.push_back(angler);
    AnglerResult result;
    result.anglerId = id;
    result.teamId = teamId;
    result.fished = true;
    result.position = position;
    result.totalPoints = points;
    result.totalFish = fish;
    result.totalWeightKg = kg;
    for (size_t d = 0; d < days.size(); ++d) {
      AnglerDayResult day;
      day.day = int(d) + 1;
      day.peg = "A" + std::to_string(d + 1);
      day.points = days[d].at(0);
      day.fish = days[d].at(1);
      day.weightKg = days[d].at(2);
      result.days.push_back(day);
    }
    results.anglers.push_back(result);
    return results.anglers.back();
  }
};

// The report as pdftotext -layout reads it: one entry per printed line, runs of spaces made one.
inline QStringList layoutLines(const QByteArray& pdf) {
  QStringList lines;
  const QString text = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
  for (const QString& line : text.split(u'\n')) {
    const QString simple = line.simplified();
    if (!simple.isEmpty()) lines << simple;
  }
  return lines;
}

// Checks that every expected line is printed, in this order (other lines may come between).
inline void expectLinesInOrder(const QStringList& lines, const QStringList& expected) {
  qsizetype at = 0;
  for (const QString& want : expected) {
    const qsizetype found = lines.indexOf(want, at);
    EXPECT_GE(found, 0) << "missing or out of order: " << want.toStdString() << "\n"
                        << lines.join(u'\n').toStdString();
    if (found < 0) return;
    at = found + 1;
  }
}

// Every text run of the report with whether it is printed bold, in page order.
struct PrintedRun {
  QString text;
  bool bold = false;
};

inline std::vector<PrintedRun> printedRuns(const QByteArray& pdf) {
  const QString xml = popplerOutput(QStringLiteral("pdftohtml"),
                                    {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-i"),
                                     QStringLiteral("-q")},
                                    pdf);
  std::vector<PrintedRun> runs;
  static const QRegularExpression textRun(QStringLiteral("<text [^>]*>(.*?)</text>"));
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  for (auto it = textRun.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString content = m.captured(1);
    // pdftohtml marks a run in a bold face with <b>.
    const bool bold = content.startsWith(QStringLiteral("<b>"));
    content.remove(tags);
    content.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    runs.push_back({content.trimmed(), bold});
  }
  return runs;
}

}  // namespace kelvora::test
