/*
 * Puts each question in a ConfirmDialog shown with open(), so ask() returns while the user is
 * still deciding, and both outcomes come back later through one shared reply.
 */
#include "ui/widgets/confirmer.h"

#include "ui/texts/language.h"

#include <memory>

namespace kelvora {

DialogConfirmer::DialogConfirmer(QWidget* host, const LanguageProvider* language, QObject* parent)
    : QObject(parent), m_host(host), m_language(language) {}

DialogConfirmer::~DialogConfirmer() {
  // Nobody is left to hear the answer.
  if (m_open) m_open->dismiss();
}

void DialogConfirmer::ask(const ConfirmOptions& options, QObject* context,
                          std::function<void(bool)> answer) {
  if (m_open) m_open->reject();

  // The answer reaches the asker only while it still exists.
  auto reply = [guard = QPointer<QObject>(context), hasContext = context != nullptr,
                shared = std::make_shared<std::function<void(bool)>>(std::move(answer))](bool yes) {
    // A null context means nobody to watch, so the answer always passes; hasContext tells that
    // case from a destroyed context, whose guard is null too.
    if (hasContext && !guard) return;
    if (*shared) (*shared)(yes);
  };
  auto* dialog = new ConfirmDialog(
      options, translatorOf(m_language), [reply] { reply(true); }, [reply] { reply(false); },
      m_host ? m_host->window() : nullptr);
  m_open = dialog;
  if (context) connect(context, &QObject::destroyed, dialog, &ConfirmDialog::dismiss);
  dialog->open();
}

}  // namespace kelvora
