// Asking the user a yes-or-no question and acting on the answer later, without a nested loop.
#pragma once

#include "ui/widgets/confirm_dialog.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kelvora {

class LanguageProvider;

// Screens ask through this interface so that tests can answer in their place.
class Confirmer {
public:
  virtual ~Confirmer() = default;
  // Shows the question; answer runs once, with true for confirm and false for cancel. When
  // context is destroyed before the user answers, the question closes and answer never runs.
  virtual void ask(const ConfirmOptions& options, QObject* context, std::function<void(bool)> answer) = 0;
};

// Asks with a ConfirmDialog over the host widget's window. At most one question is open: a new
// one answers the open one with false first.
class DialogConfirmer : public QObject, public Confirmer {
  Q_OBJECT
public:
  DialogConfirmer(QWidget* host, const LanguageProvider* language, QObject* parent = nullptr);
  ~DialogConfirmer() override;

  void ask(const ConfirmOptions& options, QObject* context, std::function<void(bool)> answer) override;

  // The open question's dialog, or null.
  ConfirmDialog* openDialog() const { return m_open; }

private:
  QPointer<QWidget> m_host;
  QPointer<const LanguageProvider> m_language;
  QPointer<ConfirmDialog> m_open;
};

}  // namespace kelvora
