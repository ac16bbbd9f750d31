/*
 * Shows the session's user and role beside a log-out button, and hides itself while there is no
 * session. Session, language and ready notices all lead to render, which reads the session afresh.
 * Logging out is a chain of callbacks: logOut fetches the pending count, ask puts the matching
 * question, and a confirmed answer sends the server its request and then clears the session.
 */
#include "ui/frame/account_badge.h"

#include "data/sync/account_api.h"
#include "ui/app/app_services.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kelvora {

QString roleLabel(const QString& role, const Translate& t) {
  if (role == QStringLiteral("admin")) return t(TextKey::roleAdmin);
  if (role == QStringLiteral("scorer")) return t(TextKey::roleScorer);
  if (role == QStringLiteral("viewer")) return t(TextKey::roleViewer);
  return role;
}

QString logOutQuestion(int pendingCount, const Translate& t) {
  if (pendingCount > 0) return t(TextKey::confirmLogOutPending, {{"count", pendingCount}});
  return t(TextKey::confirmLogOut);
}

AccountBadge::AccountBadge(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  setObjectName(QStringLiteral("accountBadge"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  m_name = new QLabel(this);
  m_name->setTextFormat(Qt::PlainText);  // the name as the server sent it
  m_role = new QLabel(this);
  m_role->setTextFormat(Qt::PlainText);
  setLook(m_role, TextLook::muted);
  m_logOut = new QPushButton(this);
  m_logOut->setObjectName(QStringLiteral("logOut"));
  setLook(m_logOut, ButtonLook::link);
  row->addWidget(m_name);
  row->addSpacing(4);
  row->addWidget(m_role);
  row->addSpacing(12);
  row->addWidget(m_logOut);
  connect(m_logOut, &QPushButton::clicked, this, &AccountBadge::logOut);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &AccountBadge::render);
  useSession(this, services.session(), [this](const std::optional<Session>&) { render(); });
  // A session restored at start arrives without a change notice.
  connect(&services, &AppServices::ready, this, &AccountBadge::render);
}

// Reads the labels, so it gives the texts of the last render, in the form "name · role"; the dot
// is already part of the role label.
QString AccountBadge::userText() const {
  return m_name->text() + QLatin1Char(' ') + m_role->text();
}

void AccountBadge::render() {
  const std::optional<Session>& session = m_services.session().session();
  // The frame's renderBar shows and hides the badge too, from its own logged-in state.
  setVisible(session.has_value());
  if (!session) return;
  const Translate t = m_services.language().t();
  m_name->setText(session->user.name());
  m_role->setText(QStringLiteral("· ") + roleLabel(session->user.role(), t));
  m_logOut->setText(t(TextKey::logOut));
}

void AccountBadge::logOut() {
  // The count may arrive after the badge is deleted; then no question is asked.
  m_services.syncLoop().countPending([self = QPointer<AccountBadge>(this)](int count) {
    if (self) self->ask(count);
  });
}

void AccountBadge::ask(int pendingCount) {
  const Translate t = m_services.language().t();
  ConfirmOptions options;
  options.title = t(TextKey::logOut);
  // An unreadable count (-1) asks the plain question: nothing is removed either way.
  options.message = logOutQuestion(pendingCount, t);
  options.confirmLabel = t(TextKey::logOut);
  options.danger = true;
  // The answer works on the services alone, so it does not need the badge to exist any more, but
  // the services must.
  AppServices& services = m_services;
  m_services.confirmer().ask(options, this, [&services](bool confirmed) {
    if (!confirmed) return;
    // Read again because the session may have ended while the question was open. It is a copy, so
    // the request has its session whatever happens to the stored one.
    const std::optional<Session> session = services.session().session();
    if (!session) return;
    // Logged out here whatever the server answers.
    apiLogout(services.http(), *session, [](const ApiResult<Json>&) {});
    services.session().setSession(std::nullopt);
  });
}

}  // namespace kelvora
