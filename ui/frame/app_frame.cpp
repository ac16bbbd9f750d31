/*
 * Builds the fixed parts of the window around one replaceable screen and keeps them in step with
 * session, view, language and theme. setView and the session and ready signals go through render,
 * which refreshes the bar and then swaps the screen if a different one is wanted. A language
 * change needs only renderBar, a theme change restyle as well. Screens come from the make
 * functions of frame_views and navigate through callbacks into setView. The first painted screen
 * leads, once, to the creation of the update banner.
 */
#include "ui/frame/app_frame.h"

#include "ui/frame/account_badge.h"
#include "ui/app/app_services.h"
#include "ui/frame/frame_views.h"
#include "ui/frame/login_notice.h"
#include "ui/frame/login_screen.h"
#include "ui/frame/sync_status_button.h"
#include "ui/widgets/first_paint.h"
#include "ui/widgets/labels.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace kelvora {

namespace {

constexpr int kSyncButtonLeft = 12;
constexpr int kSyncButtonBottom = 10;
constexpr int kFooterTop = 6;

// Gives "#rrggbb", which style sheets can read; any transparency in the colour is lost.
QString cssColour(const QColor& colour) {
  return colour.name(QColor::HexRgb);
}

// Rules such as [active="true"] do not follow a changed property by themselves, so the button is
// repolished. The early return saves that work when nothing changed; a property never set reads as
// false.
void setActive(QPushButton* button, bool active) {
  if (button->property("active").toBool() == active) return;
  button->setProperty("active", active);
  repolish(button);
}

Language otherLanguage(Language lang) {
  return lang == Language::af ? Language::en : Language::af;
}

}  // namespace

QString frameStyleSheet(Theme theme) {
  const ThemeColours& c = themeColours(theme);
  QString sheet = QStringLiteral(R"(
QFrame#appBar { background: @card; border: none; border-bottom: 1px solid @border; }
QPushButton#brand { background: transparent; border: none; color: @accent; font-size: 20px;
  font-weight: 700; padding: 0; min-height: 0; }
QPushButton#brand:focus { border: none; text-decoration: underline; padding: 0; }
QPushButton#homeButton { border-radius: 6px; padding: 4px 10px; }
QPushButton#homeButton[active="true"] { background: @accentSoft; }
QScrollArea#mainArea { background: transparent; border: none; }
QFrame#footer { background: @bg; border: none; border-top: 1px solid @border; }
QPushButton#syncState { background: @card; color: @muted; border: 1px solid @border;
  border-radius: 13px; padding: 4px 12px; font-size: 13px; font-weight: 400; min-height: 0; }
QPushButton#syncState:hover { color: @text; }
QPushButton#syncState:focus { border: 1px solid @accent; padding: 4px 12px; }
QPushButton#syncState[state="offline"], QPushButton#syncState[state="error"] { color: @danger; }
QPushButton#syncState:disabled { color: @faint; }
)");
  // A name that begins with another must stand before it: with @accent replaced first, @accentSoft
  // would turn into a colour followed by "Soft".
  const std::pair<const char*, QColor> names[] = {
      {"@accentSoft", c.accentSoft}, {"@accent", c.accent}, {"@card", c.card},
      {"@border", c.border},         {"@muted", c.muted},   {"@text", c.text},
      {"@danger", c.danger},         {"@faint", blend(c.muted, c.card, 0.5)}, {"@bg", c.bg},
  };
  for (const auto& [name, colour] : names) sheet.replace(QLatin1String(name), cssColour(colour));
  return sheet;
}

AppFrame::AppFrame(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  setObjectName(QStringLiteral("appFrame"));
  auto* column = new QVBoxLayout(this);
  // Kept because the update banner is inserted into this column later.
  m_column = column;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar());
  // The update banner goes below the bar once the first screen is painted.
  m_loginNotice = new LoginNotice(services, this);
  column->addWidget(m_loginNotice);

  m_mainArea = new QScrollArea(this);
  m_mainArea->setObjectName(QStringLiteral("mainArea"));
  m_mainArea->setWidgetResizable(true);
  m_mainArea->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(m_mainArea);
  content->setObjectName(QStringLiteral("mainContent"));
  m_mainLayout = new QVBoxLayout(content);
  m_mainLayout->setContentsMargins(24, 16, 24, 48);
  m_mainArea->setWidget(content);
  column->addWidget(m_mainArea, 1);

  // The sync button has a line of its own under the page, so it never lies over what scrolls.
  m_footer = new QFrame(this);
  m_footer->setObjectName(QStringLiteral("footer"));
  auto* footer = new QHBoxLayout(m_footer);
  footer->setContentsMargins(kSyncButtonLeft, kFooterTop, kSyncButtonLeft, kSyncButtonBottom);
  m_syncButton = new SyncStatusButton(services, m_footer);
  footer->addWidget(m_syncButton);
  footer->addStretch(1);
  column->addWidget(m_footer);

  connect(&services.session(), &SessionState::sessionChanged, this, &AppFrame::render);
  connect(&services, &AppServices::ready, this, &AppFrame::render);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &AppFrame::renderBar);
  // ThemeSetting applies a theme before it emits, so restyle runs after the switch; renderBar then
  // changes the label of the theme button.
  connect(&services.theme(), &ThemeSetting::themeChanged, this, [this] {
    restyle();
    renderBar();
  });
  // The first render leaves the main area empty unless the services are ready already; the ready
  // signal runs it again.
  restyle();
  render();
}

QWidget* AppFrame::buildAppBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("appBar"));
  // Must be set before the first addNavButton, which takes it as the parent of the new button.
  m_appBar = bar;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(24, 10, 24, 10);
  row->setSpacing(16);

  m_brand = new QPushButton(QStringLiteral("Kelvora"), bar);
  m_brand->setObjectName(QStringLiteral("brand"));
  m_brand->setCursor(Qt::PointingHandCursor);
  // An empty AppView is the home view, so the brand leads to the competitions list just as the
  // home button does.
  connect(m_brand, &QPushButton::clicked, this, [this] { setView({}); });
  row->addWidget(m_brand);
  row->addSpacing(8);

  m_home = new QPushButton(bar);
  m_home->setObjectName(QStringLiteral("homeButton"));
  setLook(m_home, ButtonLook::nav);
  connect(m_home, &QPushButton::clicked, this, [this] { setView({}); });
  row->addWidget(m_home);
  row->addStretch(1);

  m_badge = new AccountBadge(m_services, bar);
  row->addWidget(m_badge);
  m_ruleSets = addNavButton(row, AppView::Kind::ruleSets);
  m_settings = addNavButton(row, AppView::Kind::settings);
  m_help = addNavButton(row, AppView::Kind::help);

  m_themeSwitch = new QPushButton(bar);
  m_themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
  setLook(m_themeSwitch, ButtonLook::secondary);
  connect(m_themeSwitch, &QPushButton::clicked, this, [this] {
    ThemeSetting& theme = m_services.theme();
    theme.setTheme(theme.theme() == Theme::dark ? Theme::light : Theme::dark);
  });
  row->addWidget(m_themeSwitch);
  m_languageSwitch = new QPushButton(bar);
  m_languageSwitch->setObjectName(QStringLiteral("languageSwitch"));
  setLook(m_languageSwitch, ButtonLook::secondary);
  connect(m_languageSwitch, &QPushButton::clicked, this, [this] {
    LanguageProvider& language = m_services.language();
    language.setLang(otherLanguage(language.lang()));
  });
  row->addWidget(m_languageSwitch);
  return bar;
}

QPushButton* AppFrame::addNavButton(QHBoxLayout* row, AppView::Kind kind) {
  auto* button = new QPushButton(m_appBar);
  setLook(button, ButtonLook::nav);
  connect(button, &QPushButton::clicked, this, [this, kind] { setView({kind, {}}); });
  row->addWidget(button);
  return button;
}

// An open competition has no button of its own; it counts as part of home, which is also how
// renderBar marks it.
QPushButton* AppFrame::navButton(AppView::Kind kind) const {
  switch (kind) {
    case AppView::Kind::ruleSets:
      return m_ruleSets;
    case AppView::Kind::settings:
      return m_settings;
    case AppView::Kind::help:
      return m_help;
    case AppView::Kind::home:
    case AppView::Kind::competition:
      break;
  }
  return m_home;
}

QWidget* AppFrame::mainArea() const {
  return m_mainArea;
}

// Null while another screen, or none, is in the main area.
LoginScreen* AppFrame::loginScreen() const {
  return qobject_cast<LoginScreen*>(m_screen.data());
}

// The view outlives a log-out: without a session render shows the login screen, and the next login
// in this run returns to m_view.
void AppFrame::setView(AppView view) {
  m_view = std::move(view);
  render();
}

void AppFrame::render() {
  // Worked out before the two calls below, since both read it.
  m_loggedIn = m_services.isReady() && m_services.session().session().has_value();
  renderBar();
  renderMain();
}

void AppFrame::renderBar() {
  const bool ready = m_services.isReady();
  const Translate t = m_services.language().t();
  m_home->setVisible(m_loggedIn);
  m_badge->setVisible(m_loggedIn);
  for (QPushButton* nav : {m_ruleSets, m_settings, m_help}) nav->setVisible(m_loggedIn);
  // The switches serve the login screen. They stay hidden until the services are ready, as only
  // then is it known whether someone is logged in.
  m_themeSwitch->setVisible(ready && !m_loggedIn);
  m_languageSwitch->setVisible(ready && !m_loggedIn);
  m_footer->setVisible(m_loggedIn);

  const QString competitions = t(TextKey::competitions);
  m_home->setText(QStringLiteral("⌂ ") + competitions);
  m_home->setAccessibleName(competitions);  // the house sign is decoration
  m_ruleSets->setText(t(TextKey::ruleSets));
  m_settings->setText(t(TextKey::settings));
  m_help->setText(t(TextKey::help));
  const AppView::Kind kind = m_view.kind;
  setActive(m_home, kind == AppView::Kind::home || kind == AppView::Kind::competition);
  setActive(m_ruleSets, kind == AppView::Kind::ruleSets);
  setActive(m_settings, kind == AppView::Kind::settings);
  setActive(m_help, kind == AppView::Kind::help);
  // The label names the theme a click leads to, not the current one.
  m_themeSwitch->setText(m_services.theme().theme() == Theme::dark ? t(TextKey::themeLight)
                                                                   : t(TextKey::themeDark));
  m_languageSwitch->setText(t(TextKey::otherLang));
}

void AppFrame::renderMain() {
  if (!m_services.isReady()) return;
  const Shown wanted = m_loggedIn ? Shown::view : Shown::login;
  // The login screen stays whatever view is set; a view's screen stays only for an equal view, id
  // included. Going from competition 5 to 7 builds a new screen, while pressing home on the list
  // keeps the list and its state.
  if (wanted == m_shown && (wanted == Shown::login || m_shownView == m_view)) return;
  if (m_screen) {
    // Later, not now: the old screen may be the one whose signal brought us here.
    m_screen->hide();
    m_mainLayout->removeWidget(m_screen);
    m_screen->deleteLater();
    m_services.freedMemory().handBackSoon();
  }
  m_shown = wanted;
  m_shownView = m_view;
  // The login screen is made without a parent; addWidget below gives it to the content widget,
  // which then owns it.
  m_screen = m_loggedIn ? makeScreen() : new LoginScreen(m_services, nullptr);
  // The logged-in screens scroll and pad themselves; the login screen sits on the frame's page.
  if (m_loggedIn) {
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
  } else {
    m_mainLayout->setContentsMargins(24, 16, 24, 48);
  }
  m_mainLayout->addWidget(m_screen, 1);
  m_screen->show();
  // Asked for each new screen until one has been painted, because the first may be replaced before
  // that. onFirstScreenPainted acts on the first notice only.
  if (!m_firstScreenPainted) afterFirstPaint(*m_screen, [this] { onFirstScreenPainted(); });
  // The focus leaves with the old screen; it goes to the page (the login screen takes its own),
  // not to whatever comes next in the bar.
  if (m_loggedIn) m_mainArea->setFocus();
}

// The callbacks capture this frame, which is safe in lifetime because the screens are its
// descendants. Calling one replaces the very screen that called it, hence the delayed deletion in
// renderMain.
QWidget* AppFrame::makeScreen() {
  QWidget* parent = m_mainArea->widget();
  switch (m_view.kind) {
    case AppView::Kind::home:
      return makeCompetitionsList(
          m_services, [this](QString id) { setView(AppView::competition(std::move(id))); }, parent);
    case AppView::Kind::competition:
      return makeCompetitionScreen(m_services, m_view.id, [this] { setView({}); }, parent);
    case AppView::Kind::ruleSets:
      return makeRuleSetLibrary(m_services, parent);
    case AppView::Kind::settings:
      return makeSettingsScreen(m_services, parent);
    case AppView::Kind::help:
      return makeHelpPage(m_services, parent);
  }
  // Reached only for a kind outside the enumeration; the empty `open` means that the list cannot
  // open anything.
  return makeCompetitionsList(m_services, {}, parent);
}

void AppFrame::onFirstScreenPainted() {
  if (m_firstScreenPainted) return;
  m_firstScreenPainted = true;
  Q_EMIT firstScreenPainted();
  // The check loads the network's security back-end, which the first screen can do without; on a
  // later turn of the event loop, so that the frame answers input in between.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // With the frame as context object, Qt drops this queued call if the frame is destroyed
        // first.
        m_updateBanner = makeUpdateBanner(m_services, this);
        // Index 0 is the app bar, so the banner lands right below it and the login notice moves
        // from 1 to 2.
        m_column->insertWidget(1, m_updateBanner);
      },
      Qt::QueuedConnection);
}

void AppFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The application's theme was switched by whoever applies it: follow with the frame's rules.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) restyle();
}

void AppFrame::restyle() {
  const Theme theme = appliedTheme();
  // setStyleSheet causes a style change event that comes back here through changeEvent. Recording
  // the theme before that call makes the nested run return at this check instead of looping. At
  // first m_styledTheme is empty and equals no theme, so the first call sets the sheet.
  if (m_styledTheme == theme) return;
  m_styledTheme = theme;
  setStyleSheet(frameStyleSheet(theme));
}

}  // namespace kelvora
