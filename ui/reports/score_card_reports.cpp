// Score cards of one day, a page per zone and a card per sub-zone: blank for the officials at the
// water, or filled with the catches and points as scored; and the species rules printed above
// blank cards.
#include "core/championships/species_names.h"
#include "core/scoring/catch_arithmetic.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_days.h"
#include "ui/reports/reports.h"
#include "ui/reports/score_card_columns.h"

#include <algorithm>
#include <optional>

namespace kelvora {

namespace {

// The catch, points, penalty, helper and signature columns; the peg and federation-number columns
// hold short codes and keep their width, the team column has its own floor.
bool scalesInProportion(CardColumn kind) {
  return kind != CardColumn::Angler && kind != CardColumn::Peg && kind != CardColumn::Number &&
         kind != CardColumn::Team;
}

// Widths as the rule set asks for them, the angler column taking what the others leave. When that
// is too little for a name, the team column gives way first, then the columns that scale, in
// proportion.
void fitCardWidths(std::vector<ScoreCardColumn>& columns) {
  // For example, a blank card with helper and four groups asks for 183 without the angler, of
  // which 134 can scale. If the content width were 180, the shortfall would be 183 + 30 - 180 =
  // 33. The team column gives 10 (26 down to 16), leaving 23; the scale is then 111 / 134, the
  // fixed sum drops to 150 and the angler gets exactly 30.
  const double content = ReportDocument::kContentWidth;
  double fixed = 0;
  double scalable = 0;
  for (const ScoreCardColumn& column : columns) {
    if (column.kind != CardColumn::Angler) fixed += column.width;
    if (scalesInProportion(column.kind)) scalable += column.width;
  }
  double shortfall = fixed + kCardAnglerMinWidth - content;
  for (ScoreCardColumn& column : columns) {
    // Skipping when nothing is short also keeps the upper bound of the clamp below above zero;
    // std::clamp needs its bounds in order.
    if (column.kind != CardColumn::Team || shortfall <= 0) continue;
    // The column gives no more than is missing and never goes below its floor; one already
    // narrower than the floor gives nothing.
    const double given = std::clamp(column.width - kCardTeamMinWidth, 0.0, shortfall);
    column.width -= given;
    fixed -= given;
    shortfall -= given;
  }
  // Peg, number, the team floor and the angler minimum take well under the page width, so the
  // scale stays positive however many columns there are.
  if (shortfall > 0 && scalable > 0) {
    const double scale = (scalable - shortfall) / scalable;
    for (ScoreCardColumn& column : columns) {
      if (scalesInProportion(column.kind)) column.width *= scale;
    }
    // The scaling takes exactly the shortfall off the scalable columns together, so the sum can be
    // corrected without adding up again.
    fixed -= shortfall;
  }
  for (ScoreCardColumn& column : columns) {
    // With no shortfall this is all the space left over, at least the minimum. Taking the
    // remainder makes the widths add up to the content width.
    if (column.kind == CardColumn::Angler) column.width = content - fixed;
  }
}

// What one slot prints; the cells of each column are read from it.
struct CardLine {
  QString peg;
  QString angler;
  QString number;
  QString team;
  QString helper;
  QString penalty;
  std::optional<CatchTotals> shownCatch;  // none: empty catch cells
  const SlotResult* result = nullptr;     // none: empty points cells
};

// Puts a scored result into the form groupTotals reads, so that scored catches and the weighed
// catch of a disqualified angler go through the same cell code.
CatchTotals resultCatch(const SlotResult& result) {
  return CatchTotals{result.fish, result.weightKg, result.groups};
}

// Turns the slots of a sub-zone into table rows in two steps: line() gathers what a slot prints,
// and cells() lays that out in the order of the layout's columns. The record, layout, day, results
// and text function are held by reference and must outlive the writer.
class CardWriter {
public:
  CardWriter(const CompetitionRecord& record, const ScoreCardLayout& layout, const CompetitionDay& day,
             const std::vector<SlotResult>& results, const ReportTranslate& t, bool blank)
      : m_record(record), m_layout(layout), m_day(day), m_results(results), m_t(t), m_blank(blank),
        m_index(record) {}

  std::vector<TableRow> rows(const SubZone& subZone) const {
    std::vector<const SlotResult*> results;
    for (const SlotResult& result : m_results) {
      // Results are narrowed to this sub-zone first, so the peg match below only needs pegs to be
      // unique within a sub-zone.
      if (result.zone == subZone.zone && result.subZone == subZone.index) results.push_back(&result);
    }
    std::vector<TableRow> out;
    out.reserve(subZone.slots.size());
    for (const Slot& slot : subZone.slots) {
      const auto found = std::find_if(results.begin(), results.end(),
                                      [&](const SlotResult* r) { return r->peg == slot.peg; });
      // A slot without a result still gets its row, with the points cells left empty.
      out.push_back(cells(line(slot, found == results.end() ? nullptr : *found)));
    }
    return out;
  }

private:
  CardLine line(const Slot& slot, const SlotResult* result) const {
    CardLine line;
    // Blank cards ignore results even when the day has been scored.
    if (!m_blank && result) {
      line.shownCatch = resultCatch(*result);
      line.result = result;
    }
    switch (slot.kind) {
      case SlotKind::Empty: {
        // A fresh line drops any catch and points taken over above, so an empty peg prints only
        // its peg and the empty text.
        CardLine empty;
        empty.peg = QString::fromStdString(slot.peg);
        empty.angler = reportText(m_t, TextKey::emptyPeg);
        return empty;
      }
      case SlotKind::Filler:
        // A filler shows "x" in place of its own peg and names the peg it was filled from in the
        // angler column.
        line.peg = QStringLiteral("x");
        line.angler =
            reportText(m_t, TextKey::filler, {{QStringLiteral("peg"), QString::fromStdString(slot.sourcePeg.value_or(""))}});
        return line;
      case SlotKind::Angler:
        break;
    }
    const std::string id = slot.anglerId.value_or("");
    const Angler* angler = m_index.angler(id);
    line.peg = QString::fromStdString(slot.peg);
    line.angler = m_index.anglerName(id);
    const std::string* reserve = m_day.takeovers ? m_day.takeovers->find(id) : nullptr;
    // A takeover adds the reserve after the angler's name, as "A + B"; a reserve id that the index
    // does not know prints "?" so that the takeover still shows.
    if (reserve && !reserve->empty()) {
      const Angler* stand = m_index.angler(*reserve);
      line.angler += QStringLiteral(" + ") + (stand ? QString::fromStdString(stand->name) : QStringLiteral("?"));
    }
    line.number = m_index.affiliationNo(id);
    // Team and helper rating come from the angler's own record and stay empty when the id is
    // unknown.
    if (angler) {
      line.team = m_index.teamName(angler->teamId);
      if (angler->helperRating) line.helper = numberText(*angler->helperRating);
    }
    // Blank cards stop here, so neither a penalty nor a disqualification is printed on them.
    if (m_blank) return line;
    // Disqualification takes precedence over a points penalty: the penalty cell holds one or the
    // other. The catch replaced here is only what is shown; the points cells still come from the
    // result.
    if (m_day.isDisqualified(id)) {
      // The card shows what was weighed even though it scores nothing.
      line.shownCatch = toTotals(catchWithTakeover(m_record.rules, m_day, id));
      line.penalty = reportText(m_t, TextKey::disqualified);
    } else if (const double* penalty = m_day.anglerPenalties.find(id); penalty && *penalty != 0) {
      line.penalty = numberText(*penalty);
    }
    return line;
  }

  TableRow cells(const CardLine& line) const {
    TableRow row;
    row.reserve(m_layout.columns.size());
    const int decimals = m_record.rules.catchRules.weightDecimals;
    size_t pair = 0;
    // Set by a Fish column and read by the Weight column after it, so in each pair fish must come
    // before weight.
    GroupTotals shown;
    for (const ScoreCardColumn& column : m_layout.columns) {
      QString text;
      switch (column.kind) {
        case CardColumn::Peg: text = line.peg; break;
        case CardColumn::Angler: text = line.angler; break;
        case CardColumn::Number: text = line.number; break;
        case CardColumn::Team: text = line.team; break;
        case CardColumn::Helper: text = line.helper; break;
        case CardColumn::Fish:
          if (line.shownCatch) {
            const std::string_view group = pair < m_layout.groups.size() ? m_layout.groups[pair]->id : "";
            shown = groupTotals(m_record.rules, &*line.shownCatch, group);
            text = numberText(shown.fish);
          }
          // Counts Fish columns whether or not a catch is shown, keeping the pair number in step
          // with the layout's groups.
          ++pair;
          break;
        case CardColumn::Weight:
          if (line.shownCatch) text = fixedText(shown.weightKg, decimals);
          break;
        case CardColumn::Penalty: text = line.penalty; break;
        // The cell stays empty on purpose, but it must still be added so that the row has one cell
        // per column.
        case CardColumn::Signature: break;
        case CardColumn::CatchPoints:
          if (line.result) text = numberText(line.result->catchPoints);
          break;
        case CardColumn::AdjustedPoints:
          if (line.result) text = numberText(line.result->adjustedCatchPoints);
          break;
        case CardColumn::ZonePoints:
          if (line.result) text = numberText(line.result->zonePoints);
          break;
      }
      row.emplace_back(std::move(text));
    }
    return row;
  }

  const CompetitionRecord& m_record;
  const ScoreCardLayout& m_layout;
  const CompetitionDay& m_day;
  const std::vector<SlotResult>& m_results;
  const ReportTranslate& m_t;
  bool m_blank;
  RecordIndex m_index;
};

// Over the fish and weight pairs, the names of the score-card columns they belong to.
std::optional<TableRow> groupHead(const ScoreCardLayout& layout, const QString& language) {
  if (layout.groups.empty()) return std::nullopt;
  const auto firstFish = std::find_if(layout.columns.begin(), layout.columns.end(),
                                      [](const ScoreCardColumn& c) { return c.kind == CardColumn::Fish; });
  // The first cell spans everything left of the first Fish column. This relies on the pairs
  // standing side by side. On a blank card with helper and two groups there are 11 columns: 5
  // before, 4 in pairs and 2 after, so the spans add up to the full row.
  const int before = int(firstFish - layout.columns.begin());
  const int after = int(layout.columns.size()) - before - 2 * int(layout.groups.size());
  TableRow row{TableCell::record(QString(), {}, before)};
  for (const CatchGroup* group : layout.groups) {
    const std::string name = speciesDisplayName(group->name, language.toStdString());
    row.push_back(TableCell::record(QString::fromStdString(name), CellStyle{.halign = HAlign::Center}, 2));
  }
  if (after > 0) row.push_back(TableCell::record(QString(), {}, after));
  return row;
}

TableOptions cardOptions(const ScoreCardLayout& layout, bool blank) {
  TableOptions options;
  // Keeps the card of a sub-zone in one piece where it fits on a page.
  options.pageBreak = PageBreakMode::Avoid;
  // Blank rows are taller, 7.8 against 5.0, which leaves room for writing by hand.
  options.styles = CellStyle{.minHeight = blank ? 7.8 : 5.0};
  for (size_t i = 0; i < layout.columns.size(); ++i) {
    // Styles are keyed by the column's place in the layout, the same order in which the heads and
    // cells are built.
    options.columnStyles[int(i)] = CellStyle{.width = layout.columns[i].width, .halign = layout.columns[i].align};
  }
  return options;
}

}  // namespace

ScoreCardLayout scoreCardLayout(const RuleSet& rules, bool blank) {
  ScoreCardLayout layout;
  if (hasCatchGroups(rules)) {
    // The pointers go into the rule set's own list, so the rule set must outlive the layout and
    // its groups must not change meanwhile.
    for (const CatchGroup& group : rules.catchRules.groups) layout.groups.push_back(&group);
  }
  layout.helper = !rules.handicaps.helperRating.empty();
  const bool grouped = !layout.groups.empty();
  // The order of the add calls is the order on the card. groupHead depends on the fish and weight
  // pairs being added without another column between them.
  const auto add = [&](CardColumn kind, TextKey key, double width, HAlign align = HAlign::Left) {
    layout.columns.push_back({kind, key, width, align});
  };
  add(CardColumn::Peg, TextKey::peg, 10);
  // The width of 0 is a placeholder: fitCardWidths gives this column what the others leave.
  add(CardColumn::Angler, TextKey::angler, 0);
  add(CardColumn::Number, TextKey::pdfNo, 13, HAlign::Right);
  // The team column starts narrower on grouped cards (26) and on blank ones (27) than on a filled
  // card without groups (34), as those carry more or wider columns.
  add(CardColumn::Team, TextKey::team, grouped ? 26 : blank ? 27 : 34);
  if (layout.helper) add(CardColumn::Helper, TextKey::pdfHelper, 8, HAlign::Center);
  // Without groups there is still one pair, for the whole catch.
  const size_t pairs = grouped ? layout.groups.size() : 1;
  for (size_t i = 0; i < pairs; ++i) {
    add(CardColumn::Fish, TextKey::fish, grouped ? 8 : 10, HAlign::Right);
    add(CardColumn::Weight, TextKey::pdfWeight, grouped ? 14 : 15, HAlign::Right);
  }
  if (blank) {
    add(CardColumn::Penalty, TextKey::pdfPenalty, 12, HAlign::Right);
    add(CardColumn::Signature, TextKey::pdfSignature, 26);
  } else {
    add(CardColumn::CatchPoints, TextKey::pdfCatchPts, 15, HAlign::Right);
    if (layout.helper) add(CardColumn::AdjustedPoints, TextKey::pdfAdjusted, 15, HAlign::Right);
    add(CardColumn::ZonePoints, TextKey::pdfZonePts, 11, HAlign::Right);
    add(CardColumn::Penalty, TextKey::pdfPenalty, 11, HAlign::Right);
  }
  // Must run after the last column is added, because it shares out the width over the complete
  // set.
  fitCardWidths(layout.columns);
  return layout;
}

QStringList speciesRuleLines(const CompetitionRecord& record, const ReportTranslate& t) {
  const std::string language = reportLanguage(t).toStdString();
  const auto named = [&](const std::string& name, const QString& rule) {
    return QString::fromStdString(speciesDisplayName(name, language)) + QStringLiteral(": ") + rule;
  };
  QStringList lines;
  for (const CatchGroup& group : record.rules.catchRules.groups) {
    // A limit is printed whenever one is set, zero included, whereas a minimum length of zero
    // below counts as none.
    if (group.maxFish) lines << named(group.name, reportText(t, TextKey::pdfMaxFish, {{QStringLiteral("max"), *group.maxFish}}));
  }
  for (const Species& species : record.rules.catchRules.species) {
    // A species that is not weighed gets only that line; its minimum length, if any, is not
    // mentioned.
    if (!species.weighed) {
      lines << named(species.name, reportText(t, TextKey::pdfNotWeighed));
    } else if (species.minLengthMm && *species.minLengthMm != 0) {
      lines << named(species.name, reportText(t, TextKey::pdfMinLength, {{QStringLiteral("mm"), *species.minLengthMm}}));
    }
  }
  return lines;
}

QByteArray scoreCardsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt, int day, bool blank) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  const QString dayText = reportText(t, TextKey::day) + u' ' + QString::number(day);
  const CompetitionDay* entry = dayByNumber(record.competition, day);
  const auto dayResults = results.slots.find(day);
  // The writer keeps a reference to its results, so the empty list for a day without any has to
  // live on; a temporary would be gone before the rows are built.
  static const std::vector<SlotResult> kNoResults;
  const ScoreCardLayout layout = scoreCardLayout(record.rules, blank);
  QStringList heads;
  for (const ScoreCardColumn& column : layout.columns) heads << reportText(t, column.headKey);
  const TableOptions options = cardOptions(layout, blank);
  const std::optional<TableRow> head = groupHead(layout, reportLanguage(t));
  const QStringList ruleLines = blank ? speciesRuleLines(record, t) : QStringList();
  const QString title = reportText(t, blank ? TextKey::blankScoreCard : TextKey::scoreCards);
  const QString dot = QStringLiteral(" \u00b7 ");

  // Does two jobs: it puts a page break before every zone but the first, and after the loop it
  // tells whether anything was drawn.
  bool anyZone = false;
  if (entry) {
    const CardWriter writer(record, layout, *entry, dayResults == results.slots.end() ? kNoResults : dayResults->second,
                            t, blank);
    // Zones come in the order of the rule set, not in that of the draw; a zone without sub-zones
    // on this day is passed over and leaves no empty page.
    for (const std::string& zone : record.rules.structure.zones) {
      const auto inZone = [&](const SubZone& s) { return s.zone == zone; };
      if (std::none_of(entry->subZones.begin(), entry->subZones.end(), inZone)) continue;
      if (anyZone) doc.newPage();
      anyZone = true;
      doc.header(title + dot + dayText + dot + reportText(t, TextKey::zone) + u' ' + QString::fromStdString(zone));
      // Repeated for each zone, since every zone's cards start on their own page. Filled cards
      // have an empty list and so no note.
      if (!ruleLines.isEmpty()) doc.note(reportText(t, TextKey::pdfSpeciesRules) + QStringLiteral(": ") + ruleLines.join(dot));
      for (const SubZone& subZone : entry->subZones) {
        if (!inZone(subZone)) continue;
        doc.table(heads, writer.rows(subZone), options,
                  reportText(t, TextKey::subZone) + u' ' + QString::number(subZone.index), head);
      }
    }
  }
  // Covers both an unknown day and a day with no sub-zones in the rule set's zones, so the PDF has
  // a page with a header and a line in either case.
  if (!anyZone) {
    doc.header(reportText(t, TextKey::scoreCards) + dot + dayText);
    noDrawLine(doc, t);
  }
  return doc.finish();
}

}  // namespace kelvora
