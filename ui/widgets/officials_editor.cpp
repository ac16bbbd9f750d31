/*
 * Edits a venue, a list of organisers and a list of officials as one record, held in m_fields. A
 * user's edit copies m_fields, alters the copy and gives it to change(), which shows it through
 * setFields() and then emits edited(); setFields() called from outside emits nothing. The rows of
 * officials are rebuilt only when their number changes and are otherwise refreshed in place, so
 * typing a name keeps its widgets. Row handlers and refreshRows() find an official by position, so
 * m_rows and m_fields.officials must have the same length.
 */
#include "ui/widgets/officials_editor.h"

#include "ui/texts/language.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kFormWidth = 480;

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// An absent list and an empty one both give the empty text.
QString joinedOrganisers(const std::optional<std::vector<std::string>>& organisers) {
  QStringList names;
  for (const std::string& name : organisers.value_or(std::vector<std::string>{})) names.append(qs(name));
  return names.join(QStringLiteral(", "));
}

// Text of blanks alone counts as no venue, so a stored venue is never an empty string.
std::optional<std::string> trimmedVenue(const QString& text) {
  const QString venue = text.trimmed();
  if (venue.isEmpty()) return std::nullopt;
  return venue.toStdString();
}

}  // namespace

std::optional<std::vector<std::string>> splitOrganisers(const QString& text) {
  std::vector<std::string> names;
  for (const QString& part : text.split(QLatin1Char(','))) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) names.push_back(name.toStdString());
  }
  if (names.empty()) return std::nullopt;
  return names;
}

// The position in this list is also the index in each role choice: retranslate() fills the items
// from it, refreshRows() turns a role into an index and the row's handler turns the index back.
const std::vector<std::string>& officialRoles() {
  static const std::vector<std::string> roles{"chief", "control", "zone", "computer"};
  return roles;
}

Official makeOfficial(std::string role, std::string name) {
  Official official;
  official.role = std::move(role);
  official.name = std::move(name);
  return official;
}

// Only the length of the list counts, not the roles in it; an empty list is treated like an absent
// one.
std::string roleOfNewOfficial(const std::optional<std::vector<Official>>& officials) {
  return officials && !officials->empty() ? "zone" : "chief";
}

OfficialsEditor::OfficialsEditor(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_venueLabel(makePlainLabel(this)),
      m_venue(new QLineEdit(this)),
      m_organisersLabel(makePlainLabel(this)),
      m_organisers(new QLineEdit(this)),
      m_officialsLabel(makePlainLabel(this)),
      m_rowsLayout(new QGridLayout),
      m_add(new QPushButton(this)) {
  setMaximumWidth(kFormWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (auto [label, field] : {std::pair{m_venueLabel, m_venue}, {m_organisersLabel, m_organisers}}) {
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addSpacing(8);
    field->installEventFilter(this);
  }
  layout->addWidget(m_officialsLabel);
  m_rowsLayout->setContentsMargins(0, 0, 0, 0);
  m_rowsLayout->setHorizontalSpacing(8);
  m_rowsLayout->setVerticalSpacing(6);
  m_rowsLayout->setColumnStretch(1, 1);
  layout->addLayout(m_rowsLayout);
  setLook(m_add, ButtonLook::link);
  m_add->setCursor(Qt::PointingHandCursor);
  layout->addWidget(m_add, 0, Qt::AlignLeft);

  // textEdited fires for typing only, so the setText() in setFields() does not come back here as
  // an edit.
  connect(m_venue, &QLineEdit::textEdited, this, [this](const QString& text) {
    OfficialsFields next = m_fields;
    next.venue = trimmedVenue(text);
    change(std::move(next));
  });
  connect(m_organisers, &QLineEdit::editingFinished, this, &OfficialsEditor::commitOrganisers);
  connect(m_add, &QPushButton::clicked, this, &OfficialsEditor::addOfficial);
  if (language) connect(language, &LanguageProvider::languageChanged, this, &OfficialsEditor::retranslate);
  // Fills in the texts, so it must come after all the labels and fields exist.
  retranslate();
}

// The old values are kept to tell what changed. The venue also has a second test: typing "Vaal"
// after "Vaa" changes the stored venue, but the field already reads "Vaal", so it is left alone
// and the cursor stays where it is.
void OfficialsEditor::setFields(const OfficialsFields& fields) {
  const OfficialsFields before = m_fields;
  m_fields = fields;
  // A text whose stored value is unchanged is the user's, mid-typing ("Vaal " before "Dam").
  if (fields.venue != before.venue && trimmedVenue(m_venue->text()) != fields.venue) {
    m_venue->setText(qs(fields.venue.value_or(std::string())));
  }
  if (fields.organisers != before.organisers) m_organisers->setText(joinedOrganisers(fields.organisers));
  const std::size_t count = fields.officials ? fields.officials->size() : 0;
  if (count != m_rows.size()) {
    rebuildRows();
  } else {
    refreshRows();
  }
}

// at() throws std::out_of_range for a row that does not exist; a negative row becomes a huge index
// and throws too. The same holds for the two methods below.
QComboBox* OfficialsEditor::roleChoice(int row) const {
  return m_rows.at(static_cast<std::size_t>(row)).role;
}

QLineEdit* OfficialsEditor::nameField(int row) const {
  return m_rows.at(static_cast<std::size_t>(row)).name;
}

QPushButton* OfficialsEditor::deleteButton(int row) const {
  return m_rows.at(static_cast<std::size_t>(row)).remove;
}

bool OfficialsEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here, so no dialog or form around the editor sees it as "submit".
      if (watched == m_organisers) commitOrganisers();
      event->accept();
      // The field never sees the key, so Enter does not make it emit editingFinished; that is why
      // the organisers are committed directly above.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OfficialsEditor::commitOrganisers() {
  OfficialsFields next = m_fields;
  next.organisers = splitOrganisers(m_organisers->text());
  // The field shows what was stored: trimmed names, one ", " between them.
  m_organisers->setText(joinedOrganisers(next.organisers));
  // Leaving the field without a real change emits nothing: "Ann ,, Bob" is rewritten as "Ann,
  // Bob", but if those two names were already stored, edited() stays silent.
  if (next.organisers != m_fields.organisers) change(std::move(next));
}

void OfficialsEditor::addOfficial() {
  OfficialsFields next = m_fields;
  const std::string role = roleOfNewOfficial(next.officials);
  if (!next.officials) next.officials.emplace();
  next.officials->push_back(makeOfficial(role));
  change(std::move(next));
  // change() has rebuilt the rows, so the last one belongs to the new official. A slot on edited()
  // may have called setFields() meanwhile, hence the test for no rows.
  if (!m_rows.empty()) m_rows.back().name->setFocus(Qt::OtherFocusReason);
}

void OfficialsEditor::removeOfficial(int row) {
  OfficialsFields next = m_fields;
  if (!next.officials || row < 0 || row >= static_cast<int>(next.officials->size())) return;
  next.officials->erase(next.officials->begin() + row);
  // With the last official gone the list becomes absent rather than empty, since the two compare
  // as different in OfficialsFields.
  if (next.officials->empty()) next.officials.reset();
  change(std::move(next));
  // The rows are new: the one now at this place, else the add link.
  const auto at = static_cast<std::size_t>(row);
  // Looked up after change(), when the rows are new. Of three rows, removing index 1 focuses the
  // delete link of the former third; removing index 2 leaves no row there, so the add link is
  // next.
  focusAfterRemoval({at < m_rows.size() ? m_rows[at].remove : nullptr, m_add});
}

void OfficialsEditor::change(OfficialsFields next) {
  // Stored before the signal, so fields() is already up to date for whoever handles edited().
  setFields(next);
  Q_EMIT edited(m_fields);
}

void OfficialsEditor::rebuildRows() {
  // Later, not now: the click that removes an official comes from a widget of these rows.
  for (const Row& row : m_rows) {
    for (QWidget* widget : {static_cast<QWidget*>(row.role), static_cast<QWidget*>(row.name),
                            static_cast<QWidget*>(row.remove)}) {
      m_rowsLayout->removeWidget(widget);
      // Deletion waits for the event loop and removeWidget() leaves the widget a child of the
      // editor, so without this the old row would stay on screen until then.
      widget->hide();
      widget->deleteLater();
    }
  }
  m_rows.clear();
  const std::size_t count = m_fields.officials ? m_fields.officials->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Captured by value in the handlers below. It stays right because adding or removing an
    // official changes the count and so replaces every row.
    const int index = static_cast<int>(i);
    Row row{new ElidedCombo(this), new QLineEdit(this), new QPushButton(QStringLiteral("\u00D7"), this)};
    scrollPageUnlessFocused(row.role);
    row.role->installEventFilter(this);
    row.name->installEventFilter(this);
    setLook(row.remove, ButtonLook::linkDanger);
    row.remove->setCursor(Qt::PointingHandCursor);
    m_rowsLayout->addWidget(row.role, index, 0);
    m_rowsLayout->addWidget(row.name, index, 1);
    m_rowsLayout->addWidget(row.remove, index, 2);
    // Shown now rather than on the next pass of the event loop, so the row can take the focus.
    if (isVisible())
      for (QWidget* widget : {static_cast<QWidget*>(row.role), static_cast<QWidget*>(row.name),
                              static_cast<QWidget*>(row.remove)})
        widget->show();
    // activated comes only from the user's choice, so clear() and setCurrentIndex() in the refresh
    // do not write a role back.
    connect(row.role, &QComboBox::activated, this, [this, index](int chosen) {
      OfficialsFields next = m_fields;
      next.officials->at(static_cast<std::size_t>(index)).role =
          officialRoles().at(static_cast<std::size_t>(chosen));
      change(std::move(next));
    });
    connect(row.name, &QLineEdit::textEdited, this, [this, index](const QString& text) {
      OfficialsFields next = m_fields;
      next.officials->at(static_cast<std::size_t>(index)).name = text.toStdString();
      change(std::move(next));
    });
    connect(row.remove, &QPushButton::clicked, this, [this, index] { removeOfficial(index); });
    m_rows.push_back(row);
  }
  // Fills the role choices of the new rows and, through refreshRows(), their values; the rows must
  // all be in m_rows by now.
  retranslate();
}

// Needs one official for each row; the optional is dereferenced unchecked, which holds because
// without officials there are no rows.
void OfficialsEditor::refreshRows() {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Official& official = m_fields.officials->at(i);
    const auto role = std::find(officialRoles().begin(), officialRoles().end(), official.role);
    // A role this program does not know shows as no choice rather than as a wrong one.
    m_rows[i].role->setCurrentIndex(role == officialRoles().end()
                                        ? -1
                                        : static_cast<int>(role - officialRoles().begin()));
    // setText() moves the cursor to the end, so a name that already matches is left alone while it
    // is typed in the middle.
    if (m_rows[i].name->text() != qs(official.name)) m_rows[i].name->setText(qs(official.name));
  }
}

void OfficialsEditor::retranslate() {
  const Translate t = translatorOf(m_language);
  m_venueLabel->setText(t(TextKey::venue));
  m_organisersLabel->setText(t(TextKey::organisers));
  m_organisers->setPlaceholderText(t(TextKey::organisersHint));
  m_officialsLabel->setText(t(TextKey::officials));
  m_add->setText(QStringLiteral("+ ") + t(TextKey::addOfficial));
  for (const Row& row : m_rows) {
    row.role->clear();
    for (const std::string& role : officialRoles()) {
      row.role->addItem(t.value(ValueFamily::official, qs(role)));
    }
    row.role->setAccessibleName(t(TextKey::officials));
    row.name->setAccessibleName(t(TextKey::name));
    row.remove->setAccessibleName(t(TextKey::delete_));
  }
  // clear() dropped each row's chosen role, so the choices are set again from m_fields.
  refreshRows();
}

}  // namespace kelvora
