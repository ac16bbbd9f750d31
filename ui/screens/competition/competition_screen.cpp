/*
 * Shows one open competition: a toolbar with name, publish panel and save state, and under it a
 * tab bar over a scrolling page. The document's signals drive the display, and the tabs and the
 * publish panel hand their changes back to it through action callbacks. Tabs are made when first
 * shown and then kept, hidden, in one column. m_chosen is what the user picked, while m_visible is
 * what the present kind of competition lets be shown for it, so the two can differ.
 * m_rebuildingBar keeps changes the code makes to the bar from being taken for the user's choice.
 */
#include "ui/screens/competition/competition_screen.h"

#include "core/model/sections.h"
#include "ui/app/app_services.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_tabs.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {
namespace {

// The name keeps at least the first width, and as much as its one line needs up to the second:
// the publish panel beside it wraps first. A longer name wraps itself.
constexpr int kHeadingMinWidth = 300;
constexpr int kHeadingMaxWidth = 520;

}  // namespace

// The widgets are built first and the document last, because every slot connected to it reads or
// sets those widgets.
CompetitionScreen::CompetitionScreen(AppServices& services, QString id, std::function<void()> back,
                                     QWidget* parent)
    : QWidget(parent), m_services(services), m_backAction(std::move(back)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(24, 16, 24, 0);
  root->setSpacing(10);

  auto* toolbar = new QHBoxLayout;
  toolbar->setSpacing(12);
  m_back = new QPushButton(this);
  m_back->setObjectName(QStringLiteral("back"));
  setLook(m_back, ButtonLook::secondary);
  connect(m_back, &QPushButton::clicked, this, &CompetitionScreen::goBack);
  toolbar->addWidget(m_back, 0, Qt::AlignTop);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(2);
  m_name = makeLabel(TextLook::heading, this);
  m_name->setWordWrap(true);
  m_section = makeLabel(TextLook::muted | TextLook::small, this);
  m_section->setWordWrap(true);
  heading->addWidget(m_name);
  heading->addWidget(m_section);
  heading->addStretch(1);  // the section stays under the name when the publish panel wraps
  toolbar->addLayout(heading, 1);
  // The name keeps room for a line of its own; the publish panel wraps in what is left.
  m_name->setMinimumWidth(kHeadingMinWidth);
  m_publishPlace = new QWidget(this);
  auto* publishLayout = new QHBoxLayout(m_publishPlace);
  publishLayout->setContentsMargins(0, 0, 0, 0);
  toolbar->addWidget(m_publishPlace, 0, Qt::AlignTop);
  m_saveState = makeLabel(TextLook::muted | TextLook::small, this);
  m_saveState->setWordWrap(true);
  toolbar->addWidget(m_saveState, 0, Qt::AlignTop | Qt::AlignRight);
  root->addLayout(toolbar);

  m_readOnly = makeLabel(TextLook::muted | TextLook::small, this);
  m_readOnly->setWordWrap(true);
  root->addWidget(m_readOnly);
  m_status = makeLabel(TextLook::plain, this);
  m_status->setWordWrap(true);
  root->addWidget(m_status);

  // Everything that needs a record lies in this one widget, so showStatus() can hide it as a
  // whole.
  m_body = new QWidget(this);
  auto* body = new QVBoxLayout(m_body);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  m_tabBar = new QTabBar(m_body);
  m_tabBar->setExpanding(false);
  m_tabBar->setDrawBase(false);
  connect(m_tabBar, &QTabBar::currentChanged, this, &CompetitionScreen::onTabBarChanged);
  body->addWidget(m_tabBar);
  auto* rule = new QFrame(m_body);
  rule->setFixedHeight(1);
  rule->setBackgroundRole(QPalette::Mid);  // the border colour
  rule->setAutoFillBackground(true);
  body->addWidget(rule);
  m_scroll = new QScrollArea(m_body);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  forgetStylesWithViewports(*m_scroll);
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 14, 0, 16);
  pageLayout->setSpacing(14);
  // The topic is only a start value; showVisibleTab() sets the one of the tab on show.
  m_howTo = new HowToBox(tabTopic(TabId::scoreCards), services.guides(), &services.language(), page);
  pageLayout->addWidget(m_howTo);
  m_publishHowToPlace = new QWidget(page);
  auto* publishHowTo = new QVBoxLayout(m_publishHowToPlace);
  publishHowTo->setContentsMargins(0, 0, 0, 0);
  publishHowTo->addWidget(new HowToBox(HelpTopicId::publish, services.guides(),
                                       &services.language(), m_publishHowToPlace));
  pageLayout->addWidget(m_publishHowToPlace);
  // The tabs lie in one column where only the shown one is visible, so the page is as tall as
  // that tab alone; a stack would be as tall as the tallest tab ever shown.
  m_tabsPlace = new QWidget(page);
  m_tabsLayout = new QVBoxLayout(m_tabsPlace);
  m_tabsLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch must stay the very next item after the tabs: showVisibleTab() finds it as the
  // place of m_tabsPlace plus one.
  pageLayout->addWidget(m_tabsPlace);
  pageLayout->addStretch(1);  // under a tab shorter than the window
  m_scroll->setWidget(page);
  body->addWidget(m_scroll, 1);
  root->addWidget(m_body, 1);
  // Takes the height while only the toolbar and a message show, keeping them at the top.
  m_filler = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  root->addSpacerItem(m_filler);

  connect(&services.language(), &LanguageProvider::languageChanged, this,
          &CompetitionScreen::retranslate);

  // The document starts loading as it is constructed, so the signals are connected directly
  // afterwards.
  m_document = std::make_unique<CompetitionDocument>(CompetitionDocument::partsOf(services),
                                                     id.toStdString());
  CompetitionDocument* document = m_document.get();
  connect(document, &CompetitionDocument::statusChanged, this, &CompetitionScreen::showStatus);
  connect(document, &CompetitionDocument::recordChanged, this, &CompetitionScreen::onRecordChanged);
  connect(document, &CompetitionDocument::saveStateChanged, this, &CompetitionScreen::showSaveState);
  connect(document, &CompetitionDocument::readOnlyChanged, this, [this] {
    showSaveState();
    showPublishPlace();
    showStatus();
  });
  // Goes back without the flush of goBack(): the document reports a record gone only while nothing
  // is unsaved.
  connect(document, &CompetitionDocument::gone, this, [this] {
    if (m_backAction) m_backAction();
  });
  // Must follow the creation of the document, whose record and status the texts depend on.
  retranslate();
  showStatus();
}

// The order matters: the document's destructor retries a failed save and so may emit
// saveStateChanged. By then m_document is already null, and showSaveState() would read through it.
CompetitionScreen::~CompetitionScreen() {
  // The document saves what is waiting as it goes; the widgets hear no more of it.
  m_document->disconnect(this);
  m_document.reset();
}

// The waiting save is started before the back action runs, since that action may take the screen
// away.
void CompetitionScreen::goBack() {
  m_document->flush();
  if (m_backAction) m_backAction();
}

// Null for a tab that has not been shown yet; ensureTab() makes it.
CompetitionTab* CompetitionScreen::tabWidget(TabId tab) const {
  const auto it = m_tabs.find(tab);
  return it == m_tabs.end() ? nullptr : it->second;
}

// A tab that the present bar lacks is ignored, as is any tab before the record has come, when
// m_barTabs is still empty. The rest happens in onTabBarChanged(), which the bar's signal calls if
// the index really changes.
void CompetitionScreen::chooseTab(TabId tab) {
  const auto it = std::find(m_barTabs.begin(), m_barTabs.end(), tab);
  if (it == m_barTabs.end()) return;
  m_tabBar->setCurrentIndex(static_cast<int>(it - m_barTabs.begin()));
}

void CompetitionScreen::onTabBarChanged(int index) {
  // QTabBar also emits currentChanged while tabs are added and removed, and with -1 once the last
  // is gone. Neither may overwrite m_chosen.
  if (m_rebuildingBar || index < 0 || index >= static_cast<int>(m_barTabs.size())) return;
  m_chosen = m_barTabs[static_cast<std::size_t>(index)];
  showVisibleTab(true);
}

// Runs once a record is held, as it reads the record unchecked. The bar must be filled before
// showVisibleTab() looks up the tab's index in it.
void CompetitionScreen::onOpened() {
  m_chosen = tabOnOpening(m_document->record()->competition, m_chosen);
  rebuildTabBar();
  showVisibleTab(false);
}

void CompetitionScreen::onRecordChanged() {
  showHeading();
  showPublishPlace();
  // An empty bar means that this is the first record to arrive.
  if (m_barTabs.empty()) {
    onOpened();
    return;
  }
  // A level that names trials, or stops naming them, changes the whole bar.
  if (tabsOf(m_document->isTrials()) != m_barTabs) {
    // m_chosen is left alone, so the user's choice is considered again if the competition changes
    // back.
    rebuildTabBar();
    showVisibleTab(true);
    return;
  }
  const CompetitionView view = m_document->view();
  // Only the tab on show is updated, which keeps typing quick; a hidden one gets the current
  // record when showVisibleTab() brings it up.
  if (CompetitionTab* tab = tabWidget(m_visible)) tab->showRecord(view);
  if (m_publishPanel && m_publishPanel->isVisibleTo(this)) m_publishPanel->showRecord(view);
}

// Keeps m_barTabs and the bar in step: index i of the bar is m_barTabs[i], which choosing a tab
// and translating the labels both rely on.
void CompetitionScreen::rebuildTabBar() {
  m_rebuildingBar = true;
  m_barTabs = tabsOf(m_document->isTrials());
  while (m_tabBar->count() > 0) m_tabBar->removeTab(0);
  const Translate t = m_services.language().t();
  for (TabId tab : m_barTabs) m_tabBar->addTab(t(tabLabel(tab)));
  m_rebuildingBar = false;
}

// Gives the tab, making it at first need. The layout puts the released widget under m_tabsPlace,
// which then owns it; m_tabs only points to it.
CompetitionTab* CompetitionScreen::ensureTab(TabId id) {
  if (CompetitionTab* tab = tabWidget(id)) return tab;
  CompetitionTabActions actions;
  actions.changeCompetition = [this](CompetitionChange change) {
    m_document->changeCompetition(change);
  };
  actions.changeRules = [this](RuleSetChange change) { m_document->changeRules(change); };
  CompetitionTab* tab = makeCompetitionTab(id, m_services, std::move(actions)).release();
  // A new tab stays hidden until showVisibleTab() has put the former one away, so two are never
  // visible together.
  tab->hide();
  m_tabsLayout->addWidget(tab);
  m_tabs.emplace(id, tab);
  return tab;
}

// Brings up the tab that m_chosen leads to and hands it the record. With shownAgain a tab that was
// made earlier is reset when the user returns to it; on opening nothing is reset.
void CompetitionScreen::showVisibleTab(bool shownAgain) {
  if (!m_document->record()) return;
  const TabId previous = m_visible;
  m_visible = shownTab(m_document->isTrials(), m_chosen);
  const auto barIndex = std::find(m_barTabs.begin(), m_barTabs.end(), m_visible) - m_barTabs.begin();
  // The choice may lead to another tab than the one the bar marks. The guard stops this correction
  // from coming back as a choice of the user.
  if (m_tabBar->currentIndex() != barIndex) {
    m_rebuildingBar = true;
    m_tabBar->setCurrentIndex(static_cast<int>(barIndex));
    m_rebuildingBar = false;
  }
  // Asked before ensureTab(), after which every tab exists. A tab made just now is fresh and needs
  // no reset.
  const bool existed = tabWidget(m_visible) != nullptr;
  CompetitionTab* tab = ensureTab(m_visible);
  const bool switched = m_current != tab;
  if (existed && shownAgain && (previous != m_visible || switched)) tab->reset();
  QScrollBar* bar = m_scroll->verticalScrollBar();
  // Read while the old tab is still visible, as hiding it shortens the page and may pull the
  // scroll bar back. A tab left at 320 px is given 320 again by scrollTo() on return.
  if (switched && m_current) m_offsets[previous] = bar->value();
  if (switched) {
    // The tab left behind gives its cards up.
    if (m_current) m_services.freedMemory().handBackSoon();
    if (m_current) m_current->hide();
    tab->show();
    m_current = tab;
    auto* pageLayout = static_cast<QVBoxLayout*>(m_scroll->widget()->layout());
    const int place = pageLayout->indexOf(m_tabsPlace);
    // The spare height goes either to a tab that fills the page or to the stretch below it. The
    // two factors are swapped together, or they would share the height.
    pageLayout->setStretch(place, tab->fillsPage() ? 1 : 0);
    pageLayout->setStretch(place + 1, tab->fillsPage() ? 0 : 1);
  }
  m_howTo->setTopic(tabTopic(m_visible));
  m_howTo->reloadOpenState();
  m_publishHowToPlace->setVisible(m_visible == TabId::results && !m_document->isReadOnly());
  // The record comes before the scrolling, since the tab's content decides how tall the page is.
  tab->showRecord(m_document->view());
  if (switched) scrollTo(m_offsets[m_visible]);
}

// Moves the page to an offset right after its content was exchanged, without waiting for the event
// loop.
void CompetitionScreen::scrollTo(int offset) {
  // The page takes the new tab's height first, so the offset is not cut to the old tab's range.
  QWidget* page = m_scroll->widget();
  page->layout()->activate();
  QEvent request(QEvent::LayoutRequest);
  // Sent rather than posted, so the scroll area fits its range now. If the old tab allowed 0 to
  // 200 and 900 is wanted, setValue() would otherwise stop at 200.
  QCoreApplication::sendEvent(m_scroll, &request);
  m_scroll->verticalScrollBar()->setValue(offset);
}

// The panel is made the first time it is wanted and afterwards only hidden with its place. It is
// wanted for a competition that is not trials and that the user may edit.
void CompetitionScreen::showPublishPlace() {
  const bool wanted = m_document->record() && !m_document->isReadOnly() && !m_document->isTrials();
  if (wanted && !m_publishPanel) {
    CompetitionTabActions actions;
    actions.changeCompetition = [this](CompetitionChange change) {
      m_document->changeCompetition(change);
    };
    m_publishPanel = makePublishPanel(m_services, std::move(actions)).release();
    m_publishPlace->layout()->addWidget(m_publishPanel);
  }
  m_publishPlace->setVisible(wanted);
  if (wanted) m_publishPanel->showRecord(m_document->view());
}

void CompetitionScreen::showHeading() {
  const auto& record = m_document->record();
  if (!record) return;
  m_name->setText(QString::fromStdString(record->name));
  m_name->ensurePolished();  // the heading's size, not the default font's
  // Two pixels are added so that rounding does not wrap a name that just fits.
  const int oneLine = m_name->fontMetrics().horizontalAdvance(m_name->text()) + 2;
  // A name 250 px wide still gets 300, one of 400 gets 402, and one of 700 gets 520 and wraps.
  m_name->setMinimumWidth(std::clamp(oneLine, kHeadingMinWidth, kHeadingMaxWidth));
  const QString section = QString::fromStdString(
      sectionLabel(record->competition, languageCode(m_services.language().lang()).toStdString()));
  m_section->setText(section);
  // An empty label would still take a line and the spacing under the name.
  m_section->setVisible(!section.isEmpty());
}

void CompetitionScreen::showSaveState() {
  const CompetitionDocument& document = *m_document;
  const bool shown = document.status() == CompetitionDocument::Status::shown;
  m_saveState->setVisible(shown && !document.isReadOnly());
  const Translate t = m_services.language().t();
  const bool failed = document.saveFailed();
  // Room for "Saving…" even while it reads "Saved", so the change never squeezes it against the
  // window's edge; the longer failure wraps.
  int widest = 0;
  for (const TextKey key : {TextKey::saving, TextKey::saved})
    widest = std::max(widest, m_saveState->fontMetrics().horizontalAdvance(t(key)));
  m_saveState->setMinimumWidth(widest + 2);
  // Failure is asked first, because a failed save leaves the document unsaved as well and would
  // otherwise read as still saving.
  m_saveState->setText(failed                  ? t(TextKey::saveFailed)
                       : document.isUnsaved()  ? t(TextKey::saving)
                                               : t(TextKey::saved));
  // This runs at every change of the save state, so the look is set anew only when the label's
  // error property differs from the present state.
  if (m_saveState->property("error").toBool() != failed) {
    setLook(m_saveState, (failed ? TextLook::error : TextLook::muted) | TextLook::small);
  }
}

// While the store is being read neither the body nor a message shows, so a quick read does not
// flash a text. The loading state falls through to the last text below, which stays hidden.
void CompetitionScreen::showStatus() {
  using Status = CompetitionDocument::Status;
  const Status status = m_document->status();
  const Translate t = m_services.language().t();
  const bool shown = status == Status::shown;
  m_body->setVisible(shown);
  // Once the body shows, the filler is fixed at no height, or it would compete with the body for
  // the space.
  m_filler->changeSize(0, 0, QSizePolicy::Minimum, shown ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  // A spacer that is already in a layout takes its new size only after the layout is invalidated.
  layout()->invalidate();
  m_name->setVisible(shown);
  // The heading may have hidden an empty section; showing it by status alone would bring the blank
  // line back.
  m_section->setVisible(shown && !m_section->text().isEmpty());
  m_readOnly->setVisible(shown && m_document->isReadOnly());
  const bool failed = status == Status::failed || status == Status::unreadable;
  m_status->setVisible(status == Status::downloading || failed);
  m_status->setText(status == Status::downloading ? t(TextKey::downloading)
                    : status == Status::unreadable ? t(TextKey::recordUnreadable)
                                                   : t(TextKey::downloadFailed));
  setLook(m_status, failed ? TextLook::error : TextLook::muted);
  showSaveState();
  showPublishPlace();
}

// Runs once from the constructor, when the bar is still empty, and again at each change of
// language. The heading is set before the status, since showStatus() looks at the section's text
// to decide whether it shows.
void CompetitionScreen::retranslate() {
  const Translate t = m_services.language().t();
  m_back->setText(QStringLiteral("← ") + t(TextKey::back));
  m_readOnly->setText(t(TextKey::readOnly));
  for (int i = 0; i < m_tabBar->count(); ++i) {
    m_tabBar->setTabText(i, t(tabLabel(m_barTabs[static_cast<std::size_t>(i)])));
  }
  showHeading();
  showStatus();
}

}  // namespace kelvora
