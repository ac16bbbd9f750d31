/*
 * Builds two PDFs for the selection trials: the draw, showing where the anglers fish in each
 * session, and score cards with blank cells to fill in by hand. The draw goes through the anglers
 * by name and makes a single table, joining zone, sub-zone and peg into one cell per session. The
 * score cards go through the requested sessions and give each group of a session its own page and
 * table. Both print a session through the same text function, so it reads alike on the draw and on
 * the cards.
 */
#include "ui/reports/trials_reports.h"

#include "core/championships/trials.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <string_view>

namespace kelvora {

namespace {

// Fixed widths of the draw's columns; the angler column has none set.
constexpr double kDrawNoWidth = 14;
constexpr double kDrawColoursWidth = 20;
constexpr double kDrawSessionWidth = 22;

// Fixed widths of the score card's columns, again with none for the angler.
constexpr double kCardPegWidth = 12;
constexpr double kCardNoWidth = 16;
constexpr double kCardFishWidth = 14;
constexpr double kCardWeightWidth = 22;
constexpr double kCardPlaceWidth = 14;
constexpr double kCardSignatureWidth = 38;
// Tall enough to write a catch and sign by hand.
constexpr double kCardRowHeight = 9;

// The colours classes the draw spreads first, with their texts.
constexpr std::array<std::pair<std::string_view, TextKey>, 3> kColours = {{
    {"protea", TextKey::colours_protea},
    {"norvak", TextKey::colours_norvak},
    {"trevan", TextKey::colours_trevan},
}};

// The peg of one session, or none when there are no numbers or the session is out of range. The
// negative test comes first because the cast to size_t would turn -1 into a huge index.
std::optional<double> sessionNumber(const std::optional<SessionNumbers>& numbers, int session) {
  if (!numbers || session < 0 || size_t(session) >= numbers->size()) return std::nullopt;
  return (*numbers)[size_t(session)];
}

// The trial sub-zone as the session groups read it: 1 or 2, anything else none.
std::optional<int> trialSub(const Angler& angler) {
  // No trial, or a sub without a value, becomes 0 and so ends as none. The comparison is made
  // before the cast, as 1.5 would otherwise be cut down to 1.
  const double sub = angler.trial ? angler.trial->sub.valueOr(0) : 0;
  return sub == 1 || sub == 2 ? std::optional<int>(int(sub)) : std::nullopt;
}

// The colours text, else PoC for a PoC angler, else empty; colours the draw does not know count
// as none, as they did in the draw.
QString coloursText(const ReportTranslate& t, const Angler& angler) {
  if (angler.trial && angler.trial->colours) {
    const std::string& colours = *angler.trial->colours;
    // A name that matches nothing falls out of the loop to the PoC check, so a PoC angler with
    // unknown colours still prints as PoC.
    for (const auto& [name, key] : kColours) {
      if (colours == name) return reportText(t, key);
    }
  }
  return angler.isPoc() ? reportText(t, TextKey::poc) : QString();
}

// The anglers by name in the report language's collation, numbers inside names by value; equal
// names keep the competition's order.
std::vector<const Angler*> anglersByName(const Competition& competition, const ReportTranslate& t) {
  // Any report language other than "en" sorts by the Afrikaans rules.
  const bool en = reportLanguage(t) == QStringLiteral("en");
  QCollator collator(en ? QLocale(QLocale::English, QLocale::SouthAfrica)
                        : QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
  // Puts "Angler 9" before "Angler 10", which a plain character comparison would reverse.
  collator.setNumericMode(true);
  // Each name is converted to a QString once here instead of twice in every comparison of the
  // sort.
  std::vector<std::pair<QString, const Angler*>> named;
  named.reserve(competition.anglers.size());
  for (const Angler& angler : competition.anglers) named.emplace_back(QString::fromStdString(angler.name), &angler);
  std::stable_sort(named.begin(), named.end(), [&collator](const auto& a, const auto& b) {
    return collator.compare(a.first, b.first) < 0;
  });
  std::vector<const Angler*> out;
  out.reserve(named.size());
  for (const auto& entry : named) out.push_back(entry.second);
  return out;
}

QString affiliationText(const Angler& angler) {
  return angler.affiliationNo ? QString::number(*angler.affiliationNo) : QString();
}

// The page heading of one group, such as trials, session, then "Zone 1 (sub-zone 2)" in the report
// language; the brackets appear only when the group has a sub-zone.
QString groupTitle(const ReportTranslate& t, int session, const TrialGroup& group) {
  const QString dot = QStringLiteral(" \u00b7 ");
  QString title = reportText(t, TextKey::trials) + dot + trialSessionText(t, session) + dot + reportText(t, TextKey::zone) +
                  u' ' + QString::number(group.zone);
  if (group.sub) title += QStringLiteral(" (") + reportText(t, TextKey::subZone) + u' ' + QString::number(*group.sub) + u')';
  return title;
}

}  // namespace

QString trialSessionText(const ReportTranslate& t, int session) {
  // Sessions count from 0 with two to a day: session 1 gives 1 / 2 + 1 = day 1 and 1 % 2 + 1 =
  // session 2, session 2 gives day 2, session 1.
  return reportText(t, TextKey::trialSession, {{QStringLiteral("day"), session / 2 + 1},
                                        {QStringLiteral("session"), session % 2 + 1}});
}

QString trialPlaceLabel(const ReportTranslate& t, std::optional<int> zone, std::optional<int> sub,
                        std::optional<double> peg) {
  if (!zone || !peg || *peg == 0) return {};
  QString label = reportText(t, TextKey::zone) + u' ' + QString::number(*zone);
  if (sub) label += u'.' + QString::number(*sub);
  return label + QStringLiteral(" \u00b7 ") + numberText(*peg);
}

QByteArray trialsDrawPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::trials) + QStringLiteral(" \u00b7 ") + reportText(t, TextKey::draw));

  QStringList heads = {reportText(t, TextKey::angler), reportText(t, TextKey::pdfNo), reportText(t, TextKey::trialColours)};
  for (int s = 0; s < kTrialSessions; ++s) heads << trialSessionText(t, s);

  std::vector<TableRow> rows;
  for (const Angler* angler : anglersByName(record.competition, t)) {
    TableRow row = {QString::fromStdString(angler->name), affiliationText(*angler), coloursText(t, *angler)};
    for (int s = 0; s < kTrialSessions; ++s) {
      // An angler without a trial gets no pegs, so the label comes back empty and the cell stays
      // blank while the row keeps its full length. The zone is looked up for each session, whereas
      // the sub-zone is the same in all of them.
      const std::optional<SessionNumbers> pegs = angler->trial ? angler->trial->pegs : std::nullopt;
      row.emplace_back(trialPlaceLabel(t, trialZoneForSession(*angler, s), trialSub(*angler), sessionNumber(pegs, s)));
    }
    rows.push_back(std::move(row));
  }

  TableOptions options;
  CellStyle no = alignRight();
  no.width = kDrawNoWidth;
  options.columnStyles[1] = no;
  options.columnStyles[2] = CellStyle{.width = kDrawColoursWidth};
  // The session columns follow the three fixed ones, so session s is column 3 + s; a new column
  // before them shifts this offset.
  for (int s = 0; s < kTrialSessions; ++s) options.columnStyles[3 + s] = CellStyle{.width = kDrawSessionWidth};
  doc.table(heads, rows, options);
  doc.note(reportText(t, TextKey::trialsDrawNote));
  return doc.finish();
}

// Cards come out in the order of the given sessions, and a session listed twice is printed twice.
// With no sessions, or no groups in them, the document gets no table.
QByteArray trialsScoreCardsPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt,
                               const std::vector<int>& sessions) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  const QStringList heads = {reportText(t, TextKey::peg),   reportText(t, TextKey::angler), reportText(t, TextKey::pdfNo),
                             reportText(t, TextKey::fish),  reportText(t, TextKey::pdfWeight), reportText(t, TextKey::place),
                             reportText(t, TextKey::signature)};
  TableOptions options;
  options.styles.minHeight = kCardRowHeight;
  CellStyle peg = alignCenter();
  peg.width = kCardPegWidth;
  CellStyle no = alignRight();
  no.width = kCardNoWidth;
  options.columnStyles = {{0, peg},
                          {2, no},
                          {3, CellStyle{.width = kCardFishWidth}},
                          {4, CellStyle{.width = kCardWeightWidth}},
                          {5, CellStyle{.width = kCardPlaceWidth}},
                          {6, CellStyle{.width = kCardSignatureWidth}}};

  bool first = true;
  for (const int session : sessions) {
    for (const TrialGroup& group : trialSessionGroups(record.competition, session)) {
      // The break comes before a group rather than after it, so the document has no blank page at
      // the start or the end. The flag spans the sessions, as a new session must also begin on a
      // new page.
      if (!first) doc.newPage();
      first = false;
      doc.header(groupTitle(t, session, group));
      std::vector<TableRow> rows;
      rows.reserve(group.anglers.size());
      for (const TrialGroupAngler& entry : group.anglers) {
        // The four empty cells are fish, weight, place and signature, left for writing; they keep
        // the row at the seven columns of the heads.
        rows.push_back({numberText(entry.peg), QString::fromStdString(entry.angler.name),
                        affiliationText(entry.angler), QString(), QString(), QString(), QString()});
      }
      doc.table(heads, rows, options);
      // QVariant has no constructor for unsigned long, which size_t is on some platforms, hence
      // the cast.
      doc.note(reportText(t, TextKey::trialsScoreNote, {{QStringLiteral("anglers"), qlonglong(group.anglers.size())}}));
    }
  }
  return doc.finish();
}

}  // namespace kelvora
