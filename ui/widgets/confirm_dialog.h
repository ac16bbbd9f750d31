// The one modal question before an action that throws work away or changes shared data.
#pragma once

#include "ui/texts/translate.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

// The question; every text is already in the interface language.
struct ConfirmOptions {
  QString title;
  QString message;
  QString confirmLabel;
  std::optional<QString> typeToConfirm;  // a word to type before confirming is possible
  bool danger = false;                   // the confirm button in the danger colour
};

// Whether confirming is allowed: no word asked, or the typed text without leading and trailing
// blanks equals the word exactly (letter case counts).
bool typedWordMatches(const std::optional<QString>& word, const QString& typed);

// Covers the window it belongs to with a dimmed picture of it and asks. Open it with open(); it answers exactly once, by
// running onConfirm or onCancel, then closes and deletes itself. Enter confirms while confirming
// is allowed (a focused cancel button takes Enter as cancel), Escape cancels, clicks outside the
// card do nothing.
class ConfirmDialog : public QDialog {
  Q_OBJECT
public:
  ConfirmDialog(ConfirmOptions options, Translate t, std::function<void()> onConfirm,
                std::function<void()> onCancel, QWidget* parent);
  ~ConfirmDialog() override;

  bool canConfirm() const;
  bool isDanger() const { return m_options.danger; }
  QPushButton* confirmButton() const { return m_confirm; }
  QPushButton* cancelButton() const { return m_cancel; }
  QLineEdit* wordField() const { return m_word; }  // null without a typed word
  QFrame* card() const { return m_card; }

  // Closes without answering, for a caller that is going away.
  void dismiss();

public Q_SLOTS:
  void accept() override;
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void answer(bool confirmed);
  void updateConfirmEnabled();
  void fitToWindow();
  void takeBackdrop();
  void focusFirst();

  ConfirmOptions m_options;
  std::function<void()> m_onConfirm;
  std::function<void()> m_onCancel;
  QPointer<QWidget> m_window;
  QPixmap m_backdrop;  // the window as it was when asked
  QFrame* m_card;
  QLineEdit* m_word = nullptr;
  QPushButton* m_cancel;
  QPushButton* m_confirm;
  bool m_answered = false;
};

}  // namespace kelvora
