/*
 * Shows a competition's days and officials in a foldable section and hands each edit on as a
 * function that takes the old competition and returns a changed copy. Stored data enters through
 * setCompetition; a picked day goes through pick, which first puts the outcome back into the
 * fields and then, if there is something to store, passes a change on. The days last read from the
 * stored text are kept apart from what the fields show, so that an update rewrites the fields only
 * when that reading changes.
 */
#include "ui/screens/teams/competition_details_card.h"

#include "ui/texts/language.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/officials_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QString qs(const std::optional<std::string>& text) {
  return QString::fromStdString(text.value_or(std::string()));
}

std::optional<std::string> stdText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return text->toStdString();
}

// Keeps an absent day apart from an empty text, unlike qs, which turns both into an empty string
// and so serves for display only.
std::optional<QString> qText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

}  // namespace

CompetitionDetailsCard::CompetitionDetailsCard(const LanguageProvider* language, const Clock& clock,
                                               std::function<void(CompetitionChange)> change,
                                               QWidget* parent)
    : FoldSection(parent),
      m_language(language),
      m_change(std::move(change)),
      m_summaryDetails(makeLabel(TextLook::muted | TextLook::small, this)),
      m_firstLabel(new QLabel(this)),
      m_lastLabel(new QLabel(this)),
      m_first(new DateField(clock, this)),
      m_last(new DateField(clock, this)),
      m_asTyped(makeLabel(TextLook::muted | TextLook::small, this)),
      m_officials(new OfficialsEditor(language, this)) {
  // The summary line: the title, then venue and dates in small muted text.
  auto* column = static_cast<QVBoxLayout*>(layout());
  // The button has to leave the section's own column before it can share a row with the details;
  // the row then goes back in at index 0, above the body. The cast above relies on the section's
  // layout being a QVBoxLayout.
  column->removeWidget(summaryButton());
  auto* summary = new QHBoxLayout;
  summary->setSpacing(12);
  summary->addWidget(summaryButton());
  summary->addWidget(m_summaryDetails, 1);
  column->insertLayout(0, summary);

  auto* body = new QWidget;
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  auto* days = new QGridLayout;
  days->setHorizontalSpacing(12);
  days->setVerticalSpacing(4);
  m_first->setRangeEnd(m_last);
  m_last->setRangeStart(m_first);
  m_firstLabel->setBuddy(m_first);
  m_lastLabel->setBuddy(m_last);
  days->addWidget(m_firstLabel, 0, 0);
  days->addWidget(m_lastLabel, 0, 1);
  days->addWidget(m_first, 1, 0);
  days->addWidget(m_last, 1, 1);
  // Column 2 holds nothing and takes the spare width, so the two date fields stay together on the
  // left.
  days->setColumnStretch(2, 1);
  stack->addLayout(days);
  m_asTyped->setParent(body);
  stack->addWidget(m_asTyped);
  m_officials->setParent(body);
  stack->addWidget(m_officials);
  setBody(body);

  connect(m_first, &DateField::isoDateEdited, this, [this] { pick(); });
  connect(m_last, &DateField::isoDateEdited, this, [this] { pick(); });
  connect(m_officials, &OfficialsEditor::edited, this, [this](const OfficialsFields& fields) {
    // The fields are copied into the change, so it does not depend on the signal's reference, and
    // they are merged into whichever competition the change is given.
    m_change([fields](const Competition& old) {
      Competition next = old;
      mergeOfficialsFields(next, fields);
      return next;
    });
  });
  // Without a provider there is no signal to follow, but the call below still sets the texts once.
  if (language) connect(language, &LanguageProvider::languageChanged, this, [this] { retranslate(); });
  retranslate();
}

void CompetitionDetailsCard::setCompetition(const Competition& competition) {
  // Kept before anything else, because the retranslate call further down puts this text into the
  // as-typed line.
  m_dates = competition.dates;
  QStringList summary;
  if (competition.venue) summary.append(qs(competition.venue));
  if (competition.dates) summary.append(qs(competition.dates));
  m_summaryDetails->setText(summary.join(QStringLiteral(" \u00B7 ")));

  const DayPick stored = daysOfDates(competition.dates);
  // Compared with the last stored reading and not with the fields: a pick that stored nothing
  // stays visible when an update brings dates that read the same as before.
  if (stored != m_stored) {
    m_stored = stored;
    showDays(stored);
  }
  // A dates text that gives no first day is shown as typed; a competition without any dates text
  // shows no such line.
  const bool unreadable = competition.dates && !stored.first;
  m_asTyped->setVisible(unreadable);
  if (unreadable) retranslate();
  m_officials->setFields(officialsFieldsOf(competition));
}

void CompetitionDetailsCard::setReadOnly(bool readOnly) {
  m_first->setReadOnly(readOnly);
  m_last->setReadOnly(readOnly);
  // Line edits become read-only, which leaves their text selectable; a QComboBox has no such
  // state, so it is disabled.
  for (auto* edit : m_officials->findChildren<QLineEdit*>()) edit->setReadOnly(readOnly);
  for (auto* combo : m_officials->findChildren<QComboBox*>()) combo->setEnabled(!readOnly);
  // Adding or removing an official would be dropped for a viewer.
  for (auto* button : m_officials->findChildren<QPushButton*>()) button->setEnabled(!readOnly);
}

void CompetitionDetailsCard::pick() {
  const DatesOutcome outcome =
      pickDays({stdText(m_first->isoDate()), stdText(m_last->isoDate())}, languageOf(m_language));
  showDays(outcome.shown);
  // The fields already show the outcome here, while the competition keeps its old dates.
  if (outcome.store == DatesOutcome::Store::nothing) return;
  m_change([outcome](const Competition& old) {
    Competition next = old;
    if (outcome.store == DatesOutcome::Store::set) next.dates = outcome.dates;
    else next.dates.reset();
    return next;
  });
}

void CompetitionDetailsCard::showDays(const DayPick& days) {
  // Each field is written only if its day differs, so the one that already holds the right day is
  // left alone.
  if (stdText(m_first->isoDate()) != days.first) m_first->setIsoDate(qText(days.first));
  if (stdText(m_last->isoDate()) != days.last) m_last->setIsoDate(qText(days.last));
}

void CompetitionDetailsCard::retranslate() {
  const Translate t = translatorOf(m_language);
  setTitle(t(TextKey::competitionDetails));
  m_firstLabel->setText(t(TextKey::firstDay));
  m_lastLabel->setText(t(TextKey::lastDay));
  m_first->setAccessibleName(t(TextKey::firstDay));
  m_last->setAccessibleName(t(TextKey::lastDay));
  m_asTyped->setText(t(TextKey::datesAsTyped, {{"dates", qs(m_dates)}}));
}

}  // namespace kelvora
