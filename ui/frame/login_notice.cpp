/*
 * Builds a warning bar with a close button that stays hidden until the session signals that a
 * login was not remembered. The first signal stores its detail, fills the texts through render()
 * and shows the bar; later ones are dropped. Closing just hides the widget, so language changes
 * still reach it.
 */
#include "ui/frame/login_notice.h"

#include "ui/app/app_services.h"
#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kelvora {

LoginNotice::LoginNotice(AppServices& services, QWidget* parent)
    : QFrame(parent),
      m_services(services),
      m_block(new WarningBlock({}, this)),
      m_close(new QPushButton(this)) {
  setObjectName(QStringLiteral("loginNotice"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 8, 24, 8);
  row->setSpacing(10);
  row->addWidget(m_block, 1);
  setLook(m_close, ButtonLook::secondary);
  row->addWidget(m_close, 0, Qt::AlignVCenter);
  connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
  connect(&services.session(), &SessionState::notRemembered, this, [this](const QString& detail) {
    if (m_told) return;
    m_told = true;
    m_detail = detail;
    render();
    show();
  });
  connect(&services.language(), &LanguageProvider::languageChanged, this, &LoginNotice::render);
  render();
  hide();
}

void LoginNotice::render() {
  const Translate t = m_services.language().t();
  m_block->setText(t(TextKey::loginNotRemembered));
  // The detail is empty until the signal has come, so the renders before it set an empty tip.
  m_block->setToolTip(m_detail);
  m_close->setText(t(TextKey::closeNotice));
}

}  // namespace kelvora
