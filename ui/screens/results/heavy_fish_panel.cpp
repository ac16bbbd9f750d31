/*
 * Shows a competition's heavy fish as an editable table, with one row of widgets per fish and an
 * extra detail line for a fish claimed as a record. showRecord() takes over a record, reuses the
 * rows whose fish ids are still present, makes or drops the others and fills them in. Edits do not
 * alter the record held here: they go through changeFish() or changeList(), which hand the
 * constructor's callback a function from the old competition to the new one. The changed data
 * appears once showRecord() is called with the new record. m_optionsGeneration tells rows when
 * their combo lists are out of date.
 */
#include "ui/screens/results/heavy_fish_panel.h"

#include "core/championships/record_fish.h"
#include "core/championships/species_names.h"
#include "core/model/ids.h"
#include "core/model/numbers.h"
#include "core/model/text_util.h"
#include "ui/app/app_services.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/pdf_button.h"

#include <QCheckBox>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace kelvora {

namespace {

const QString kDash = u"\u2013"_s;
// Five titled columns and the one for the remove button, whose head stays without text.
constexpr int kColumns = 6;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The anglers by name in the interface language's collation; equal names keep their order.
QList<std::pair<QString, QString>> anglerOptions(const Competition& competition, Language lang) {
  QCollator collator(lang == Language::en ? QLocale(QLocale::English, QLocale::SouthAfrica)
                                          : QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
  // Compares digits as numbers, so "Angler 2" comes before "Angler 10".
  collator.setNumericMode(true);
  QList<std::pair<QString, QString>> options;
  for (const Angler& angler : competition.anglers) options.append({qs(angler.id), qs(angler.name)});
  std::stable_sort(options.begin(), options.end(),
                   [&collator](const auto& a, const auto& b) { return collator.compare(a.second, b.second) < 0; });
  // Added after sorting so that the dash stays on top; its empty id means no angler.
  options.prepend({QString(), kDash});
  return options;
}

// Names are trimmed before they are compared, so "Jan " and "Jan" give one entry. The first
// occurrence fixes the order, and blank names are left out.
QStringList officialNames(const Competition& competition) {
  QStringList names;
  for (const Official& official : competition.officials.value_or(std::vector<Official>{})) {
    const QString name = qs(official.name).trimmed();
    if (!name.isEmpty() && !names.contains(name)) names.append(name);
  }
  return names;
}

QLabel* mutedLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  setLook(label, TextLook::muted | TextLook::small);
  return label;
}

// A label and its control kept together when the detail row wraps.
QWidget* labelled(QLabel* label, QWidget* control, QWidget* parent) {
  auto* pair = new QWidget(parent);
  auto* layout = new QHBoxLayout(pair);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  label->setParent(pair);
  control->setParent(pair);
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control);
  return pair;
}

void setBold(QWidget* widget, bool bold) {
  QFont font = widget->font();
  // fillRow() passes here for several widgets at each showing; a weight that is already right is
  // not set again.
  if (font.bold() == bold) return;
  font.setBold(bold);
  widget->setFont(font);
}

// Only 0 counts as no value, the counterpart of value_or(0) in fillDetail(); other numbers pass
// unchanged.
std::optional<double> positiveOrNone(double value) {
  return value == 0 ? std::nullopt : std::optional<double>(value);
}

// Rebuilding a choice's list on every keystroke would be slow and close an open list: only new
// options or a changed value reach the combo.
void setComboOptions(ValueCombo* combo, const QList<std::pair<QString, QString>>& options, bool newOptions,
                     const QString& value) {
  if (newOptions) combo->setOptions(options);
  if (combo->currentValue() != value) combo->setCurrentValue(value);
}

}  // namespace

// Species the rules weigh come first, in the rules' order, then those already used by a fish. The
// second step keeps an entered fish's species in its combo even when the rules do not list it as
// weighed. Names are not repeated: with Cob and Snoek weighed and fish entered as Snoek and Hake,
// the result is Cob, Snoek, Hake.
QStringList heavyFishSpeciesOffered(const CompetitionRecord& record) {
  QStringList offered;
  for (const Species& species : record.rules.catchRules.species)
    if (species.weighed && !offered.contains(qs(species.name))) offered.append(qs(species.name));
  for (const HeavyFish& fish : record.competition.heavyFish.value_or(std::vector<HeavyFish>{}))
    if (!offered.contains(qs(fish.species))) offered.append(qs(fish.species));
  return offered;
}

HeavyFishPanel::HeavyFishPanel(AppServices& services, std::function<void(CompetitionChange)> changeCompetition,
                               QWidget* parent)
    : QWidget(parent), m_services(services), m_change(std::move(changeCompetition)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(this);
  outer->addWidget(card);
  m_heading = new QLabel(card);
  setLook(m_heading, TextLook::heading);
  m_hint = mutedLabel(card);
  m_hint->setWordWrap(true);
  m_empty = mutedLabel(card);
  m_table = new QWidget(card);
  m_grid = new QGridLayout(m_table);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setHorizontalSpacing(10);
  m_grid->setVerticalSpacing(6);
  m_grid->setColumnStretch(0, 2);
  m_grid->setColumnStretch(1, 3);
  m_grid->setColumnStretch(2, 2);
  // The heads sit in grid row 0, so the fish begin at row 1, and m_heads is indexed by column. The
  // weight head is right-aligned and the record head centred, to match the cells in placeRows().
  for (int c = 0; c < kColumns; ++c) {
    auto* head = new QLabel(m_table);
    setLook(head, TextLook::muted);
    const Qt::Alignment alignment = c == 3 ? Qt::AlignRight : c == 4 ? Qt::AlignHCenter : Qt::AlignLeft;
    m_grid->addWidget(head, 0, c, alignment | Qt::AlignVCenter);
    m_heads.push_back(head);
  }
  m_add = new QPushButton(card);
  setLook(m_add, ButtonLook::link);
  m_add->setCursor(Qt::PointingHandCursor);
  connect(m_add, &QPushButton::clicked, this, [this] {
    // The species are worked out at the time of the click. With none there is nothing to start a
    // fish with; otherwise the new fish takes the first one and keeps the defaults for its angler
    // and weight.
    const QStringList species = m_record ? heavyFishSpeciesOffered(*m_record) : QStringList();
    if (species.isEmpty()) return;
    HeavyFish fish;
    fish.id = newId();
    fish.species = species.front().toStdString();
    changeList([fish](std::vector<HeavyFish>& list) { list.push_back(fish); });
  });
  card->body()->addWidget(m_heading);
  card->body()->addWidget(m_hint);
  card->body()->addWidget(m_empty);
  card->body()->addWidget(m_table);
  card->body()->addWidget(m_add, 0, Qt::AlignLeft);
  // The order of the anglers and the species' display names depend on the language, so the record
  // is shown again in full instead of only changing the captions.
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] {
    if (m_record) showRecord(m_record, m_readOnly);
  });
  retranslate();
}

HeavyFishPanel::~HeavyFishPanel() = default;

void HeavyFishPanel::retranslate() {
  const Translate t = m_services.language().t();
  m_heading->setText(t(TextKey::heavyFishTitle));
  m_hint->setText(t(TextKey::heavyFishHint));
  m_empty->setText(t(TextKey::noHeavyFish));
  const TextKey heads[] = {TextKey::species, TextKey::angler, TextKey::team, TextKey::weight, TextKey::recordFish};
  // Stops one short of kColumns because heads has five entries and the remove column has no title.
  for (int c = 0; c < kColumns - 1; ++c) m_heads[std::size_t(c)]->setText(t(heads[c]));
  m_heads[4]->setToolTip(t(TextKey::recordFishTitle));
  m_add->setText(u"+ "_s + t(TextKey::addHeavyFish));
  for (const auto& row : m_rows) {
    // Each field is named by its column's head.
    row->species->setAccessibleName(t(TextKey::species));
    row->angler->setAccessibleName(t(TextKey::angler));
    row->weight->setLabel(t(TextKey::weight));
    row->record->setAccessibleName(t(TextKey::recordFish));
    row->remove->setToolTip(t(TextKey::delete_));
    row->remove->setAccessibleName(t(TextKey::delete_));
    row->record->setToolTip(t(TextKey::recordFishTitle));
    // The remaining texts belong to the claim fields, which exist only for a fish with a record
    // claim.
    if (!row->detail) continue;
    const Detail& d = *row->detail;
    d.dayLabel->setText(t(TextKey::day));
    d.lengthLabel->setText(t(TextKey::recordLengthMm));
    d.girthLabel->setText(t(TextKey::recordGirthMm));
    d.lineLabel->setText(t(TextKey::recordLineMm));
    d.weighedAtOnce->setText(t(TextKey::recordWeighedAtOnce));
    d.officialLabel->setText(t(TextKey::recordOfficial));
    d.certificate->setLabel(t(TextKey::recordCertificate));
  }
}

// Edits of the fish list all pass through here. The function given to m_change works on the
// competition passed to it, not on m_record, and returns a changed copy. Edits therefore capture
// ids and values by copy rather than pointers into the rows or the shown record. Nothing happens
// when the panel is read-only or has no callback.
void HeavyFishPanel::changeList(std::function<void(std::vector<HeavyFish>&)> edit) {
  if (m_readOnly || !m_change) return;
  m_change([edit = std::move(edit)](const Competition& competition) {
    Competition next = competition;
    std::vector<HeavyFish> list = competition.heavyFish.value_or(std::vector<HeavyFish>{});
    edit(list);
    // An empty list is stored as no list: removing the last fish resets heavyFish instead of
    // leaving an empty vector.
    if (list.empty()) next.heavyFish.reset();
    else next.heavyFish = std::move(list);
    return next;
  });
}

// The fish is looked up by id inside the edit, because its position may differ from the row's by
// then. An id that is gone changes nothing, though m_change is still called.
void HeavyFishPanel::changeFish(const std::string& id, std::function<void(HeavyFish&)> edit) {
  changeList([id, edit = std::move(edit)](std::vector<HeavyFish>& list) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const HeavyFish& fish) { return fish.id == id; });
    if (found != list.end()) edit(*found);
  });
}

// The widgets are owned by their Qt parents under m_table and the Row only points to them, so
// dropping a Row must go together with deleting its widgets, as showRecord() does. The handlers
// keep the id by copy instead of a Row reference, since a row can be dropped between signals.
// Captions come later from retranslate() and values from fillRow().
HeavyFishPanel::Row* HeavyFishPanel::makeRow(const std::string& id) {
  auto row = std::make_unique<Row>();
  row->id = id;
  row->species = new ValueCombo(m_table);
  row->angler = new ValueCombo(m_table);
  row->team = new QLabel(m_table);
  row->team->setTextFormat(Qt::PlainText);
  row->weightCell = new QWidget(m_table);
  auto* weightLayout = new QHBoxLayout(row->weightCell);
  weightLayout->setContentsMargins(0, 0, 0, 0);
  weightLayout->setSpacing(4);
  row->weight = new NumberInput(row->weightCell);
  row->weight->setShowZero(true);
  row->weight->setAlignment(Qt::AlignRight);
  row->star = mutedLabel(row->weightCell);
  row->star->setText(u"\u2605"_s);
  weightLayout->addWidget(row->weight);
  weightLayout->addWidget(row->star);
  row->record = new QCheckBox(m_table);
  row->remove = new QPushButton(u"\u00d7"_s, m_table);
  setLook(row->remove, ButtonLook::linkDanger);
  row->remove->setCursor(Qt::PointingHandCursor);

  connect(row->species, &ValueCombo::valueChosen, this, [this, id](const QString& value) {
    changeFish(id, [value](HeavyFish& fish) { fish.species = value.toStdString(); });
  });
  connect(row->angler, &ValueCombo::valueChosen, this, [this, id](const QString& value) {
    changeFish(id, [value](HeavyFish& fish) { fish.anglerId = value.toStdString(); });
  });
  connect(row->weight, &NumberInput::valueEdited, this, [this, id](double value) {
    changeFish(id, [value](HeavyFish& fish) { fish.weightKg = value; });
  });
  connect(row->record, &QCheckBox::toggled, this, [this, id](bool checked) {
    changeFish(id, [checked](HeavyFish& fish) {
      // Unticking drops the whole claim with its measurements and official; ticking again starts
      // from a default claim with weighedAtOnce set.
      if (!checked) {
        fish.record.reset();
        return;
      }
      RecordFish claim;
      claim.weighedAtOnce = true;
      fish.record = claim;
    });
  });
  connect(row->remove, &QPushButton::clicked, this, [this, id] {
    // The position is taken before the change, since showing the new list drops this row. With A,
    // B, C and B removed, at is 1 and m_rows[1] is then C. With C removed, at is 2, past the two
    // rows left, so the first candidate is null and the add button follows, then B's remove
    // button.
    const auto at = std::size_t(std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r->id == id; }) -
                                m_rows.begin());
    changeList([id](std::vector<HeavyFish>& list) {
      const auto found = std::find_if(list.begin(), list.end(), [&](const HeavyFish& fish) { return fish.id == id; });
      if (found != list.end()) list.erase(found);
    });
    // The fish that moved up into its place, else the add button.
    focusAfterRemoval({at < m_rows.size() ? m_rows[at]->remove : nullptr, m_add,
                       at > 0 && at <= m_rows.size() ? m_rows[at - 1]->remove : nullptr});
  });
  // Appended at the end, because showRecord() relies on row i belonging to fish i. The returned
  // pointer survives growth of the vector, as the Row itself lives on the heap.
  m_rows.push_back(std::move(row));
  return m_rows.back().get();
}

// Makes the claim fields for a row; showRecord() calls it when a fish has a claim and its row has
// no detail yet. As in makeRow(), the handlers hold the id and not the row.
void HeavyFishPanel::makeDetail(Row& row) {
  auto detail = std::make_unique<Detail>();
  Detail& d = *detail;
  const std::string id = row.id;
  d.box = new QWidget(m_table);
  QFont italic = d.box->font();
  italic.setItalic(true);
  d.box->setFont(italic);
  auto* flow = new FlowLayout(d.box, 12);
  flow->setContentsMargins(0, 0, 0, 6);
  d.dayLabel = new QLabel(d.box);
  d.day = new ValueCombo(d.box);
  // The parameters are references to the Detail's own pointers, so each call fills in one label
  // and its field.
  const auto measure = [&d](QLabel*& label, NumberInput*& field) {
    label = new QLabel(d.box);
    field = new NumberInput(d.box);
    field->setShowZero(true);
    field->setAlignment(Qt::AlignRight);
  };
  measure(d.lengthLabel, d.length);
  measure(d.girthLabel, d.girth);
  measure(d.lineLabel, d.line);
  d.weighedAtOnce = new QCheckBox(d.box);
  d.officialLabel = new QLabel(d.box);
  d.official = new SuggestField(d.box);
  d.official->setMinimumWidth(160);
  d.lineClass = mutedLabel(d.box);
  d.certificate = new PdfButton(m_services.reports(), m_services.files(), m_services.clock(),
                                &m_services.language(), d.box);
  flow->addWidget(labelled(d.dayLabel, d.day, d.box));
  flow->addWidget(labelled(d.lengthLabel, d.length, d.box));
  flow->addWidget(labelled(d.girthLabel, d.girth, d.box));
  flow->addWidget(labelled(d.lineLabel, d.line, d.box));
  flow->addWidget(d.weighedAtOnce);
  flow->addWidget(labelled(d.officialLabel, d.official, d.box));
  flow->addWidget(d.lineClass);
  flow->addWidget(d.certificate);

  connect(d.day, &ValueCombo::valueChosen, this, [this, id](const QString& value) {
    changeFish(id, [value](HeavyFish& fish) {
      // The dash has an empty id and clears the day; an option such as "2" is stored as the number
      // 2.
      if (value.isEmpty()) fish.day.reset();
      else fish.day = value.toInt();
    });
  });
  // The member pointer lets one handler serve the three measurements. A 0 is stored as none:
  // entering 0 for the length resets lengthMm, which fillDetail() shows as 0 again. The claim is
  // tested inside the edit because the competition passed in may no longer have it.
  const auto claimField = [this, id](NumberInput* field, std::optional<double> RecordFish::*member) {
    connect(field, &NumberInput::valueEdited, this, [this, id, member](double value) {
      changeFish(id, [value, member](HeavyFish& fish) {
        if (fish.record) (*fish.record).*member = positiveOrNone(value);
      });
    });
  };
  claimField(d.length, &RecordFish::lengthMm);
  claimField(d.girth, &RecordFish::girthMm);
  claimField(d.line, &RecordFish::lineMm);
  connect(d.weighedAtOnce, &QCheckBox::toggled, this, [this, id](bool checked) {
    changeFish(id, [checked](HeavyFish& fish) {
      if (fish.record) fish.record->weighedAtOnce = checked;
    });
  });
  connect(d.official, &SuggestField::textEntered, this, [this, id](const QString& text) {
    changeFish(id, [text](HeavyFish& fish) {
      if (!fish.record) return;
      // An emptied field is stored as no official rather than as an empty name.
      if (text.isEmpty()) fish.record->official.reset();
      else fish.record->official = text.toStdString();
    });
  });
  // From here on the set pointer makes retranslate(), placeRows() and fillRow() include the
  // detail.
  row.detail = std::move(detail);
}

void HeavyFishPanel::placeRows() {
  int at = 1;
  for (const auto& row : m_rows) {
    QWidget* cells[] = {row->species, row->angler, row->team, row->weightCell, row->record, row->remove};
    // Taken out first so that a widget does not keep its old cell; for a row not yet in the grid
    // this does nothing.
    for (QWidget* cell : cells) m_grid->removeWidget(cell);
    m_grid->addWidget(row->species, at, 0);
    m_grid->addWidget(row->angler, at, 1);
    m_grid->addWidget(row->team, at, 2);
    m_grid->addWidget(row->weightCell, at, 3, Qt::AlignRight);
    m_grid->addWidget(row->record, at, 4, Qt::AlignHCenter);
    m_grid->addWidget(row->remove, at, 5);
    ++at;
    if (row->detail) {
      m_grid->removeWidget(row->detail->box);
      m_grid->addWidget(row->detail->box, at, 0, 1, kColumns);
      ++at;
    }
  }
}

void HeavyFishPanel::fillRow(Row& row, const HeavyFish& fish, bool heaviest) {
  const Competition& competition = m_record->competition;
  // Compares the generation the row was last filled with to the panel's; a mismatch means the
  // option lists have changed since. The row's copy is updated at once, so the answer is kept in
  // newOptions for the detail as well.
  const bool newOptions = row.optionsGeneration != m_optionsGeneration;
  row.optionsGeneration = m_optionsGeneration;
  setComboOptions(row.species, m_speciesOptions, newOptions, qs(fish.species));
  setComboOptions(row.angler, m_anglerOptions, newOptions, qs(fish.anglerId));
  const Angler* angler = competition.findAngler(fish.anglerId);
  // The team follows from the angler and cannot be edited here; without an angler, or for one
  // without a team, the cell is blank.
  const Team* team = angler && angler->teamId ? competition.findTeam(*angler->teamId) : nullptr;
  row.team->setText(team ? qs(team->name) : QString());
  row.weight->setValue(fish.weightKg);
  // A fish still at weight 0 gets no star, even when it is in the heaviest set.
  row.star->setVisible(heaviest && fish.weightKg > 0);
  row.star->setToolTip(qs(formatFixed(fish.weightKg, m_record->rules.catchRules.weightDecimals)));
  showChecked(row.record, fish.record.has_value());
  for (QWidget* widget : {static_cast<QWidget*>(row.species), static_cast<QWidget*>(row.angler),
                          static_cast<QWidget*>(row.team), static_cast<QWidget*>(row.weight)})
    setBold(widget, heaviest);
  row.species->setEnabled(!m_readOnly);
  row.angler->setEnabled(!m_readOnly);
  row.weight->setReadOnly(m_readOnly);
  row.record->setEnabled(!m_readOnly);
  row.remove->setEnabled(!m_readOnly);
  if (row.detail) fillDetail(row, fish, newOptions);
}

// Expects the row to have a detail and the fish to have a claim; showRecord() brings the two in
// line before it fills the rows.
void HeavyFishPanel::fillDetail(Row& row, const HeavyFish& fish, bool newOptions) {
  const Detail& d = *row.detail;
  const RecordFish& claim = *fish.record;
  const Translate t = m_services.language().t();
  // A detail made just now has an empty day list even if its row already carries the current
  // generation, so an empty combo is filled too.
  setComboOptions(d.day, m_dayOptions, newOptions || d.day->count() == 0,
                  fish.day ? qs(formatNumber(*fish.day)) : QString());
  d.length->setValue(claim.lengthMm.value_or(0));
  d.girth->setValue(claim.girthMm.value_or(0));
  d.line->setValue(claim.lineMm.value_or(0));
  showChecked(d.weighedAtOnce, claim.weighedAtOnce);
  // A new list would close the suggestions the user is looking at.
  if (d.official->suggestions() != m_officials) d.official->setSuggestions(m_officials);
  const QString official = qs(claim.official.value_or(std::string()));
  // While the field has the focus its text is left alone, so a refill does not overwrite what is
  // being typed.
  if (!d.official->hasFocus() && d.official->text() != official) d.official->setText(official);
  const std::optional<LineClass> lineClass = recordLineClass(fish.record);
  // The enum value is the index into kLineClassNames, so the two must keep the same order. Without
  // a class the dash is shown.
  d.lineClass->setText(t(TextKey::recordLineClass) + u": "_s +
                       (lineClass ? t.value(ValueFamily::lineClass, QString::fromLatin1(kLineClassNames[int(*lineClass)].data(), qsizetype(kLineClassNames[int(*lineClass)].size())))
                                  : kDash));
  const Angler* angler = m_record->competition.findAngler(fish.anglerId);
  d.certificate->setTitle(qs(m_record->name) + u" - "_s + t(TextKey::recordCertificate) + u" - "_s +
                          (angler ? qs(angler->name) : QString()));
  // The function holds its own share of the record and a copy of the id, so the certificate is
  // made from the record shown at this fill; the next fill replaces the function.
  d.certificate->setMake([record = m_record, id = fish.id, report = reportTranslate(t)](
                             const ReportExports& exports, const QDateTime& at) {
    return exports.recordCertificatePdf(*record, id, report, at);
  });
  for (QWidget* field : {static_cast<QWidget*>(d.day), static_cast<QWidget*>(d.weighedAtOnce)})
    field->setEnabled(!m_readOnly);
  for (NumberInput* field : {d.length, d.girth, d.line}) field->setReadOnly(m_readOnly);
  d.official->setReadOnly(m_readOnly);
}

// The record must not be null. The language handler passes m_record itself, which works because
// the parameter is a copy. The order matters: option lists first, then rows and details, then
// placing and captions, and the values last, since fillRow() needs the current lists and an
// existing row for each fish.
void HeavyFishPanel::showRecord(std::shared_ptr<const CompetitionRecord> record, bool readOnly) {
  m_record = std::move(record);
  m_readOnly = readOnly;
  const Competition& competition = m_record->competition;
  const Language lang = m_services.language().lang();
  const std::string langCode = languageCode(lang).toStdString();
  const std::vector<HeavyFish> fishList = competition.heavyFish.value_or(std::vector<HeavyFish>{});

  const QStringList species = heavyFishSpeciesOffered(*m_record);
  QList<std::pair<QString, QString>> speciesOptions;
  for (const QString& name : species)
    speciesOptions.append({name, qs(speciesDisplayName(name.toStdString(), langCode))});
  QList<std::pair<QString, QString>> anglers = anglerOptions(competition, lang);
  QList<std::pair<QString, QString>> days{{QString(), kDash}};
  for (const CompetitionDay& day : competition.days) days.append({QString::number(day.day), QString::number(day.day)});
  // The lists are compared by content, so an edit that only changes a weight keeps the generation
  // and leaves the combos' lists alone. A renamed angler or an added day raises it, and each row
  // then reloads its lists in fillRow().
  if (speciesOptions != m_speciesOptions || anglers != m_anglerOptions || days != m_dayOptions) {
    m_speciesOptions = std::move(speciesOptions);
    m_anglerOptions = std::move(anglers);
    m_dayOptions = std::move(days);
    ++m_optionsGeneration;
  }
  m_officials = officialNames(competition);

  std::set<std::string> heaviest;
  // Kept as ids, so that each row can be asked whether its fish is among the heaviest of its
  // species.
  for (const HeavyFish& fish : heaviestPerSpecies(fishList)) heaviest.insert(fish.id);

  // Rows are kept by fish id; only a changed order or claim re-places them in the grid.
  std::vector<std::unique_ptr<Row>> previous = std::move(m_rows);
  m_rows.clear();
  // A reused row leaves a null in its place in previous, so positions there still match the old
  // order while the new list is built.
  bool shapeChanged = previous.size() != fishList.size();
  for (std::size_t i = 0; i < fishList.size(); ++i) {
    const HeavyFish& fish = fishList[i];
    const auto found = std::find_if(previous.begin(), previous.end(),
                                    [&](const std::unique_ptr<Row>& row) { return row && row->id == fish.id; });
    // A fish without an old row gets a new one. So does a second fish with the same id, since the
    // first has already taken the row.
    if (found == previous.end()) {
      makeRow(fish.id);
      shapeChanged = true;
    } else {
      // Compares the old position with the new one: when A, B becomes B, A, the row of B is found
      // at 1 while i is 0, so the grid must be laid out again.
      if (found != previous.begin() + std::ptrdiff_t(i)) shapeChanged = true;
      m_rows.push_back(std::move(*found));
    }
    Row& row = *m_rows.back();
    // Keeps the rule that a row has a detail exactly when its fish has a claim.
    if (fish.record && !row.detail) {
      makeDetail(row);
      shapeChanged = true;
    } else if (!fish.record && row.detail) {
      m_grid->removeWidget(row.detail->box);
      row.detail->box->hide();
      row.detail->box->deleteLater();  // its signal may be the one that got us here
      row.detail.reset();
      shapeChanged = true;
    }
  }
  // Entries that are not null belong to fish no longer listed. Their widgets are hidden at once
  // but deleted later, as the click on a remove button may still be running. The weight field and
  // star go with weightCell, their parent, and the claim fields with the detail's box.
  for (auto& row : previous) {
    if (!row) continue;
    QWidget* widgets[] = {row->species, row->angler, row->team, row->weightCell, row->record, row->remove,
                          row->detail ? row->detail->box : nullptr};
    for (QWidget* widget : widgets) {
      if (!widget) continue;
      m_grid->removeWidget(widget);
      widget->hide();
      widget->deleteLater();
    }
  }
  // An edit that keeps the order and the claims leaves the grid untouched.
  if (shapeChanged) placeRows();
  // Comes after the rows are made, because new rows and details have no captions until now.
  retranslate();
  for (std::size_t i = 0; i < fishList.size(); ++i)
    fillRow(*m_rows[i], fishList[i], heaviest.count(fishList[i].id) > 0);

  m_empty->setVisible(fishList.empty());
  m_table->setVisible(!fishList.empty());
  // Adding needs a species to start with and at least one angler in the competition, besides the
  // right to edit.
  m_add->setEnabled(!m_readOnly && !species.isEmpty() && !competition.anglers.empty());
}

}  // namespace kelvora
