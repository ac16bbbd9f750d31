#include "ui/widgets/confirm_dialog.h"

#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kMaxCardWidth = 440;
constexpr int kWindowMargin = 32;  // the card is at least this much narrower than the window


QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

bool typedWordMatches(const std::optional<QString>& word, const QString& typed) {
  return !word || typed.trimmed() == *word;
}

ConfirmDialog::ConfirmDialog(ConfirmOptions options, Translate t, std::function<void()> onConfirm,
                             std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_options(std::move(options)),
      m_onConfirm(std::move(onConfirm)),
      m_onCancel(std::move(onCancel)),
      m_window(parent ? parent->window() : nullptr),
      m_card(new QFrame(this)),
      m_cancel(new QPushButton(t(TextKey::cancel), m_card)),
      m_confirm(new QPushButton(m_options.confirmLabel, m_card)) {
  // Opaque: a translucent window turns black where no compositor blends it. The dimmed window is
  // painted from a picture of it instead.
  setModal(true);
  setWindowTitle(m_options.title);
  m_card->setObjectName(QStringLiteral("confirmCard"));

  auto* outer = new QGridLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The dialog takes the window's size; only the card is sized from its contents.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  outer->setRowStretch(0, 1);
  outer->setRowStretch(2, 1);
  outer->setColumnStretch(0, 1);
  outer->setColumnStretch(2, 1);
  outer->addWidget(m_card, 1, 1);

  auto* layout = new QVBoxLayout(m_card);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(0);
  auto* title = plainLabel(m_options.title, m_card);
  title->setObjectName(QStringLiteral("confirmTitle"));
  layout->addWidget(title);
  layout->addSpacing(10);
  auto* message = plainLabel(m_options.message, m_card);
  message->setObjectName(QStringLiteral("confirmMessage"));
  layout->addWidget(message);
  layout->addSpacing(16);

  if (m_options.typeToConfirm) {
    layout->addWidget(plainLabel(t(TextKey::typeToConfirm, {{"word", *m_options.typeToConfirm}}), m_card));
    layout->addSpacing(6);
    m_word = new QLineEdit(m_card);
    m_word->setObjectName(QStringLiteral("typedWord"));
    // No completion, prediction or automatic capitals: the word must be typed as it stands.
    m_word->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhNoTextHandles);
    layout->addWidget(m_word);
    layout->addSpacing(16);
    connect(m_word, &QLineEdit::textChanged, this, &ConfirmDialog::updateConfirmEnabled);
  }

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  actions->addWidget(m_cancel);
  actions->addWidget(m_confirm);
  layout->addLayout(actions);

  m_cancel->setObjectName(QStringLiteral("cancelButton"));
  setLook(m_cancel, ButtonLook::secondary);
  m_confirm->setObjectName(QStringLiteral("confirmButton"));
  setLook(m_confirm, m_options.danger ? ButtonLook::danger : ButtonLook::primary);
  // Enter is decided in keyPressEvent, never by a default button.
  for (QPushButton* button : {m_cancel, m_confirm}) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
  }
  connect(m_cancel, &QPushButton::clicked, this, &ConfirmDialog::reject);
  connect(m_confirm, &QPushButton::clicked, this, &ConfirmDialog::accept);

  updateConfirmEnabled();
  if (m_window) m_window->installEventFilter(this);
  fitToWindow();
  focusFirst();
}

ConfirmDialog::~ConfirmDialog() {
  // Being destroyed is no answer: neither action may run from here.
  m_answered = true;
  if (m_window) m_window->removeEventFilter(this);
}

bool ConfirmDialog::canConfirm() const {
  return typedWordMatches(m_options.typeToConfirm, m_word ? m_word->text() : QString());
}

void ConfirmDialog::dismiss() {
  if (m_answered) return;
  m_answered = true;
  m_onConfirm = nullptr;
  m_onCancel = nullptr;
  QDialog::done(Rejected);
  deleteLater();
}

void ConfirmDialog::accept() {
  if (canConfirm()) answer(true);
}

void ConfirmDialog::reject() {
  answer(false);
}

void ConfirmDialog::answer(bool confirmed) {
  if (m_answered) return;
  m_answered = true;
  std::function<void()> action = confirmed ? std::move(m_onConfirm) : std::move(m_onCancel);
  m_onConfirm = nullptr;
  m_onCancel = nullptr;
  QDialog::done(confirmed ? Accepted : Rejected);
  deleteLater();
  // Last: the action may tear down the screen that asked.
  if (action) action();
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      if (focusWidget() == m_cancel) {
        reject();
      } else if (canConfirm()) {
        answer(true);
      }
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ConfirmDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), appliedColours().bg);
  if (!m_backdrop.isNull()) painter.drawPixmap(rect(), m_backdrop);
  painter.fillRect(rect(), appliedColours().dim);
}

void ConfirmDialog::takeBackdrop() {
  if (!m_window) return;
  m_backdrop = m_window->grab();
  update();
}

void ConfirmDialog::showEvent(QShowEvent* event) {
  fitToWindow();
  takeBackdrop();
  QDialog::showEvent(event);
  focusFirst();
}

bool ConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    fitToWindow();
    // Behind a modal question only a resize changes the window much (a status text may change
    // meanwhile and shows once answered); the picture is taken again once it is laid out.
    if (event->type() == QEvent::Resize && isVisible())
      QMetaObject::invokeMethod(this, &ConfirmDialog::takeBackdrop, Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void ConfirmDialog::updateConfirmEnabled() {
  m_confirm->setEnabled(canConfirm());
}

void ConfirmDialog::fitToWindow() {
  if (m_window) {
    const QRect area = m_window->geometry();
    m_card->setFixedWidth(std::max(0, std::min(kMaxCardWidth, area.width() - kWindowMargin)));
    setGeometry(area);
    return;
  }
  m_card->setFixedWidth(kMaxCardWidth);
  resize(kMaxCardWidth + kWindowMargin, m_card->sizeHint().height() + kWindowMargin);
}

void ConfirmDialog::focusFirst() {
  if (m_word) {
    m_word->setFocus(Qt::OtherFocusReason);
  } else {
    m_confirm->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace kelvora
