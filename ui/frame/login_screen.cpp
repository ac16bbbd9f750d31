/*
 * Shows the login form, sends its contents to the website and hands a good session to the rest of
 * the program. Input, language changes and the login's progress change a few members (m_busy,
 * m_failure, m_siteOpen), and render() derives the texts, the error line and the button state from
 * them. submit() starts the request and finish() takes its answer: a failure returns to the form,
 * a success saves the site address and then sets the session. The free functions turn an error
 * into a sentence and tidy the typed address.
 */
#include "ui/frame/login_screen.h"

#include "data/sync/account_api.h"
#include "ui/app/app_services.h"
#include "ui/texts/help_topics.h"
#include "ui/widgets/card.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/labels.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int kColumnWidth = 420;
constexpr double kTopGapShare = 0.08;  // of the window's height

QLabel* fieldLabel(QWidget* parent) {
  return new QLabel(parent);
}

}  // namespace

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// to a kind added later.
QString loginErrorText(const ApiError& error, const Translate& t) {
  switch (error.kind) {
    case ApiErrorKind::Auth:
      return t(TextKey::loginFailed);
    case ApiErrorKind::Offline:
      return t(TextKey::loginOffline);
    case ApiErrorKind::TooMany:
      return t(TextKey::loginTooMany);
    case ApiErrorKind::NotHttps:
      return t(TextKey::siteNotHttps);
    case ApiErrorKind::BadAddress:
      return t(TextKey::siteAddressInvalid);
    // These kinds have no fixed sentence; their text is built below from what came with the error.
    case ApiErrorKind::Forbidden:
    case ApiErrorKind::Server:
      break;
  }
  // The server's own words are shown as they came; what the client found wrong (a status without
  // words, an answer it cannot read) follows the catalogue's sentence.
  if (error.fromServer) return error.message;
  // A message equal to the kind's name carries no information, so an empty detail is passed in its
  // place.
  const bool bare = error.message == apiErrorKindName(error.kind);
  return withDetail(t(TextKey::publishServer),
                    bare ? QString() : inLanguage(t, error.text, error.message));
}

QString cleanSiteAddress(const QString& typed) {
  // Blanks go first, since one after the last slash would keep endsWith() from seeing that slash.
  // Input made of slashes alone ends up empty.
  QString site = typed.trimmed();
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site;
}

LoginScreen::LoginScreen(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(14);
  // Starts at height 0 and gets its real height in resizeEvent(), once the window's size is known.
  m_topGap = new QWidget(this);
  m_topGap->setFixedHeight(0);
  outer->addWidget(m_topGap);

  auto* column = new QWidget(this);
  column->setMaximumWidth(kColumnWidth);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(14);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  // The stretch of 100 against 1 on each side gives a narrow window's width almost wholly to the
  // column. Once the column reaches its maximum the side stretches share the rest: in 1000 pixels
  // it takes 420 and about 290 stay free on each side.
  centred->addWidget(column, 100);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(1);

  auto* card = new Card(column);
  QVBoxLayout* form = card->body();
  form->setSpacing(6);
  m_title = new QLabel(card);
  setLook(m_title, TextLook::heading);
  m_hint = new QLabel(card);
  setLook(m_hint, TextLook::muted | TextLook::small);
  m_hint->setWordWrap(true);
  m_usernameLabel = fieldLabel(card);
  m_username = new QLineEdit(card);
  m_username->setObjectName(QStringLiteral("username"));
  m_usernameLabel->setBuddy(m_username);
  m_passwordLabel = fieldLabel(card);
  m_password = new QLineEdit(card);
  m_password->setObjectName(QStringLiteral("password"));
  m_password->setEchoMode(QLineEdit::Password);
  m_passwordLabel->setBuddy(m_password);
  m_siteSummary = new QPushButton(card);
  m_siteSummary->setObjectName(QStringLiteral("siteSummary"));
  setLook(m_siteSummary, ButtonLook::nav);
  QFont small = m_siteSummary->font();
  small.setPixelSize(13);
  m_siteSummary->setFont(small);
  m_site = new QLineEdit(services.publishSettings().configuredSiteUrl(), card);
  m_site->setObjectName(QStringLiteral("siteUrl"));
  m_error = new QLabel(card);
  setLook(m_error, TextLook::error | TextLook::small);
  m_error->setWordWrap(true);
  m_error->setTextFormat(Qt::PlainText);  // a server's message is shown as it came
  m_submit = new QPushButton(card);
  m_submit->setObjectName(QStringLiteral("submit"));

  form->addWidget(m_title);
  form->addWidget(m_hint);
  form->addSpacing(6);
  form->addWidget(m_usernameLabel);
  form->addWidget(m_username);
  form->addSpacing(6);
  form->addWidget(m_passwordLabel);
  form->addWidget(m_password);
  form->addSpacing(6);
  form->addWidget(m_siteSummary, 0, Qt::AlignLeft);
  form->addWidget(m_site);
  form->addWidget(m_error);
  form->addSpacing(6);
  form->addWidget(m_submit);
  columnLayout->addWidget(card);
  columnLayout->addWidget(
      new HowToBox(HelpTopicId::start, services.guides(), &services.language(), column));

  // The two fields that isComplete() reads refresh the submit button as they change. The site
  // field is left out because its text has no part in that check.
  connect(m_username, &QLineEdit::textChanged, this, &LoginScreen::render);
  connect(m_password, &QLineEdit::textChanged, this, &LoginScreen::render);
  for (QLineEdit* field : {m_username, m_password, m_site}) {
    connect(field, &QLineEdit::returnPressed, this, &LoginScreen::submit);
  }
  connect(m_submit, &QPushButton::clicked, this, &LoginScreen::submit);
  connect(m_siteSummary, &QPushButton::clicked, this, [this] { setSiteOpen(!m_siteOpen); });
  connect(&services.language(), &LanguageProvider::languageChanged, this, &LoginScreen::render);
  // Hides the address field and does the first render, so it must come after all the widgets
  // exist.
  setSiteOpen(false);
}

bool LoginScreen::isComplete() const {
  // A user name of blanks counts as missing, but blanks in a password count as characters.
  // submit() treats them the same way: it trims the name and sends the password as typed.
  return !m_username->text().trimmed().isEmpty() && !m_password->text().isEmpty();
}

void LoginScreen::submit() {
  // Return in a field calls this even while the button is disabled, so the button's state alone
  // cannot keep out a second or incomplete login.
  if (m_busy || !isComplete()) return;
  m_busy = true;
  // Dropping the old failure before rendering hides its error line while the new attempt runs.
  m_failure.reset();
  render();
  const QString site = cleanSiteAddress(m_site->text());
  // The answer may come after this screen is gone, so the callback holds a QPointer and does
  // nothing once that is null. It carries the address that was sent, because the field can be
  // edited in the meantime.
  apiLogin(m_services.http(), site, m_username->text().trimmed(), m_password->text(),
           [self = QPointer<LoginScreen>(this), site](ApiResult<Session> result) {
             if (self) self->finish(site, result);
           });
}

void LoginScreen::finish(const QString& site, const ApiResult<Session>& result) {
  if (!result.ok()) {
    m_busy = false;
    // The error itself is kept, not its text, so render() can word it again after a language
    // change.
    m_failure = result.error();
    render();
    return;
  }
  // The address that worked becomes the one publishing uses and the form offers next time; it
  // is stored before the session, whose arrival replaces this screen. The login stands even if
  // storing the address failed.
  PublishSettings settings = m_services.publishSettings().loadPublishSettings();
  settings.siteUrl = site;
  // The save's callback captures the services and a copy of the session, not this screen or
  // `result`, so it depends on neither of them still existing.
  AppServices& services = m_services;
  m_services.publishSettings().savePublishSettings(
      settings, [&services, session = result.value()](const HostResult<HostDone>&) {
        services.session().setSession(session);
      });
}

void LoginScreen::render() {
  const Translate t = m_services.language().t();
  m_title->setText(t(TextKey::loginTitle));
  m_hint->setText(t(TextKey::loginHint));
  m_usernameLabel->setText(t(TextKey::username));
  m_passwordLabel->setText(t(TextKey::password));
  m_siteSummary->setText(foldSummaryText(m_siteOpen, t(TextKey::siteUrl)));
  // Its caption is the fold button above it, which no reader takes for a label.
  m_site->setAccessibleName(t(TextKey::siteUrl));
  m_error->setVisible(m_failure.has_value());
  m_error->setText(m_failure ? loginErrorText(*m_failure, t) : QString());
  m_submit->setText(m_busy ? t(TextKey::loggingIn) : t(TextKey::loginTitle));
  m_submit->setEnabled(!m_busy && isComplete());
}

void LoginScreen::setSiteOpen(bool open) {
  m_siteOpen = open;
  m_site->setVisible(open);
  render();
}

void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Focus is set on the first show alone; a later show leaves it in the field the user was in.
  if (!m_focused) {
    m_focused = true;
    m_username->setFocus();
  }
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measured on the top-level window, not on this widget, and cut to whole pixels: a height of 810
  // gives 64.8, so 64.
  const int gap = static_cast<int>(window()->height() * kTopGapShare);
  if (m_topGap->height() != gap) m_topGap->setFixedHeight(gap);
}

}  // namespace kelvora
