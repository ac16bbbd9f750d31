/*
 * Lets the user edit the site address and the upload token, stores them as they change and tests
 * the connection with them. The fields feed m_settings, which goes to the saver: at once for the
 * address, after a pause for the token. Test answers and failed saves both land in m_outcome,
 * which showMessage() turns into text. Hiding the page stores a pending token, hides it again and
 * raises m_visit, so that a late test answer is dropped.
 */
#include "ui/screens/settings/settings_screen.h"

#include "data/publish/publish_api.h"
#include "ui/app/app_services.h"
#include "ui/screens/settings/display_settings.h"
#include "ui/screens/settings/publish_settings_saver.h"
#include "ui/screens/common/screen_page.h"
#include "ui/screens/settings/updates_card.h"
#include "ui/widgets/card.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kelvora {

SettingsScreen::SettingsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_saver(new PublishSettingsSaver(services.publishSettings(), this)),
      m_tokenPause(services.clock().createTimer()) {
  const ScreenPage page = makeScreenPage(this);
  m_heading = page.heading;
  m_column = page.column;
  QWidget* inner = page.scroll->widget();
  const LanguageProvider* language = &services.language();
  m_column->addWidget(new HowToBox(HelpTopicId::settings, services.guides(), language, inner));
  m_column->addWidget(new HowToBox(HelpTopicId::sync, services.guides(), language, inner));
  m_display = new DisplaySettings(services, inner);
  m_column->addWidget(m_display);

  m_website = new Card(inner);
  m_websiteTitle = addCardTitle(m_website);
  m_websiteHint = makeHint(m_website);
  m_website->body()->addWidget(m_websiteHint);
  QVBoxLayout* form = addForm(m_website);
  m_siteUrl = new QLineEdit;
  m_siteUrl->setPlaceholderText(defaultSiteUrl());
  m_siteUrlLabel = addSetting(form, m_siteUrl);

  auto* tokenRow = new QWidget;
  auto* tokenLayout = new QHBoxLayout(tokenRow);
  tokenLayout->setContentsMargins(0, 0, 0, 0);
  tokenLayout->setSpacing(8);
  m_token = new QLineEdit(tokenRow);
  m_token->setEchoMode(QLineEdit::Password);
  // A secret: no predictions, no learning, no completion.
  m_token->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
  m_showToken = new QPushButton(tokenRow);
  setLook(m_showToken, ButtonLook::secondary);
  tokenLayout->addWidget(m_token, 1);
  tokenLayout->addWidget(m_showToken);
  m_tokenLabel = addSetting(form, tokenRow, m_token);
  m_tokenHint = makeHint(m_website);
  form->addWidget(m_tokenHint);

  auto* actions = new QWidget;
  auto* actionsLayout = new QHBoxLayout(actions);
  actionsLayout->setContentsMargins(0, 0, 0, 0);
  actionsLayout->setSpacing(8);
  m_test = new QPushButton(actions);
  m_test->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  m_message = makePlainLabel(actions);
  m_message->setWordWrap(true);
  setLook(m_message, TextLook::small);
  actionsLayout->addWidget(m_test, 0, Qt::AlignLeft);
  actionsLayout->addWidget(m_message, 1);
  form->addWidget(actions);
  m_column->addWidget(m_website);
  m_updates = new UpdatesCard(services, inner);
  m_column->addWidget(m_updates);
  m_column->addStretch(1);

  connect(m_siteUrl, &QLineEdit::textEdited, this, &SettingsScreen::siteUrlEdited);
  connect(m_token, &QLineEdit::textEdited, this, &SettingsScreen::tokenEdited);
  connect(m_token, &QLineEdit::editingFinished, this, &SettingsScreen::saveToken);
  connect(m_showToken, &QPushButton::clicked, this, &SettingsScreen::toggleTokenShown);
  connect(m_test, &QPushButton::clicked, this, &SettingsScreen::testConnection);
  // The error key stays empty, so showMessage() shows the store's own text as it is.
  connect(m_saver, &PublishSettingsSaver::saveFailed, this, [this](const QString& error) {
    m_outcome = TestOutcome{false, {}, error};
    showMessage();
  });
  connect(&services.language(), &LanguageProvider::languageChanged, this, &SettingsScreen::retranslate);
  // Filling the fields starts no save, since setText() does not emit textEdited. The texts follow
  // once the values are in place.
  loadSettings();
  retranslate();
}

// The body runs before QObject deletes the child widgets and the saver, so both can still be used
// here. A write started now outlives the saver through its shared state.
SettingsScreen::~SettingsScreen() {
  // What was typed last is kept even when the page goes before the pause ended.
  saveToken();
  // The field still tells of losing the focus while the window goes.
  m_token->disconnect(this);
}

void SettingsScreen::retranslate() {
  const Translate t = m_services.language().t();
  m_heading->setText(t(TextKey::settings));
  m_websiteTitle->setText(t(TextKey::website));
  m_websiteHint->setText(t(TextKey::websiteHint));
  m_siteUrlLabel->setText(t(TextKey::siteUrl));
  m_tokenLabel->setText(t(TextKey::uploadToken));
  m_token->setAccessibleName(t(TextKey::uploadToken));
  m_tokenHint->setText(t(TextKey::uploadTokenHint));
  // The caption depends on m_testing, so that flag has to be set before this method is called.
  m_test->setText(t(m_testing ? TextKey::making : TextKey::testConnection));
  showTokenState();
  showMessage();
}

// The argument of value_or() is evaluated in any case, so the store is read even when unsaved
// settings take its place.
void SettingsScreen::loadSettings() {
  // A write still under way holds what was typed last; the store may not have it yet.
  m_settings = m_saver->unsaved().value_or(m_services.publishSettings().loadPublishSettings());
  m_siteUrl->setText(m_settings.siteUrl);
  m_token->setText(m_settings.token);
}

// Spaces around the address are dropped before saving but stay in the field. An emptied field gets
// the default address back, and since setText() emits no textEdited, this does not call the method
// again.
void SettingsScreen::siteUrlEdited(const QString& text) {
  const QString trimmed = text.trimmed();
  m_settings.siteUrl = trimmed.isEmpty() ? defaultSiteUrl() : trimmed;
  if (trimmed.isEmpty()) m_siteUrl->setText(m_settings.siteUrl);
  m_settings.token = m_token->text().trimmed();
  m_tokenPause->stop();  // the whole settings go now, the token as typed included
  m_saver->save(m_settings);
  m_outcome.reset();
  showMessage();
}

// The token in m_settings is up to date after each keystroke, so a connection test started during
// the pause already uses it. The old outcome goes because it spoke of other settings.
void SettingsScreen::tokenEdited(const QString& text) {
  m_settings.token = text.trimmed();
  m_outcome.reset();
  showMessage();
  // Not a credential-store write per keystroke: one after a pause, or on leaving the field.
  m_tokenPause->start(kTokenPauseMs, false, [this] { m_saver->save(m_settings); });
}

void SettingsScreen::saveToken() {
  // A running pause is the sign of a token not yet handed to the saver. Leaving the field without
  // typing, or hiding the page after the pause ended, therefore writes nothing.
  if (!m_tokenPause->isActive()) return;
  m_tokenPause->stop();
  m_saver->save(m_settings);
}

void SettingsScreen::toggleTokenShown() {
  m_tokenShown = !m_tokenShown;
  showTokenState();
}

void SettingsScreen::showTokenState() {
  m_token->setEchoMode(m_tokenShown ? QLineEdit::Normal : QLineEdit::Password);
  m_showToken->setText(m_services.language().t()(m_tokenShown ? TextKey::hide : TextKey::show));
}

// Tests m_settings as typed, whether or not they are stored yet. The flag is set before
// retranslate(), which then shows the busy caption and clears the old message.
void SettingsScreen::testConnection() {
  if (m_testing) return;
  m_testing = true;
  m_outcome.reset();
  m_test->setEnabled(false);
  retranslate();
  QPointer<SettingsScreen> self(this);
  // The answer must match the visit it was asked in. A test begun at visit 2 is dropped once
  // leaving the page has made it 3; hideEvent() has by then released the button, so the early
  // return leaves nothing stuck.
  const int visit = m_visit;
  testPublishConnection(m_services.http(), m_settings, m_services.session().session(),
                        [self, visit](PublishResult<Json> answer) {
                          // The pointer is tested first, as the page may be gone when the answer
                          // comes.
                          if (!self || self->m_visit != visit) return;
                          self->m_testing = false;
                          self->m_test->setEnabled(true);
                          if (answer.ok()) {
                            self->m_outcome = TestOutcome{true, {}, {}};
                          } else {
                            // The error's own message is kept for the Server key alone; other
                            // failures are told by their catalogue text.
                            const PublishError& error = answer.error();
                            self->m_outcome = TestOutcome{
                                false, publishErrorTextKey(error.key),
                                error.key == PublishErrorKey::Server ? error.message : QString()};
                          }
                          self->retranslate();
                        });
}

// Reads m_outcome afresh on each call, so a change of language also translates a message already
// on show. An empty outcome hides the label.
void SettingsScreen::showMessage() {
  if (!m_outcome) {
    m_message->clear();
    m_message->hide();
    return;
  }
  const Translate t = m_services.language().t();
  QString text;
  if (m_outcome->ok) {
    text = t(TextKey::connectionOk);
  } else if (m_outcome->errorKey.isEmpty()) {
    text = m_outcome->serverText;  // a failure without a key of its own shows its own text
  } else {
    text = t(QStringView(m_outcome->errorKey));
    // The catalogue text comes first, then a space and the server's words.
    if (!m_outcome->serverText.isEmpty()) text += QLatin1Char(' ') + m_outcome->serverText;
  }
  m_message->setText(text);
  switchLook(m_message, TextLook::error, !m_outcome->ok);
  m_message->show();
}

void SettingsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as a restored window, and must not
  // overwrite the fields. When the page itself is opened, the values are read again.
  if (!event->spontaneous()) loadSettings();
}

void SettingsScreen::hideEvent(QHideEvent* event) {
  // Stands before the check for a spontaneous event, so minimising the window stores a pending
  // token too.
  saveToken();
  // A minimised window is not a page left.
  if (event->spontaneous()) {
    QWidget::hideEvent(event);
    return;
  }
  // From here on the answer of a running test is ignored, so the test state has to be reset below
  // instead of in the answer's handler.
  ++m_visit;
  m_tokenShown = false;
  m_outcome.reset();
  m_updates->drop();
  if (m_testing) {
    m_testing = false;
    m_test->setEnabled(true);
  }
  // Applies the resets above to the widgets: the token is masked, the message hidden and the test
  // button has its normal caption.
  retranslate();
  QWidget::hideEvent(event);
}

}  // namespace kelvora
