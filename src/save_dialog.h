// The save dialog behind fileSaveDialog; tests replace it.
#pragma once

#include "data/host/host.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelvora {

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Answers with the chosen path, or nullopt when the user cancels.
  virtual void ask(const QString& fileName, const FileFilter& filter,
                   std::function<void(std::optional<QString>)> done) = 0;
};

// The toolkit's save dialog, opened window-modal without a nested event loop.
class NativeSaveDialog : public SaveDialog {
 public:
  // parent gives the window the dialog belongs to (may give nullptr).
  explicit NativeSaveDialog(std::function<QWidget*()> parent);
  void ask(const QString& fileName, const FileFilter& filter,
           std::function<void(std::optional<QString>)> done) override;

 private:
  std::function<QWidget*()> m_parent;
  QString m_lastFolder;
};

// "PDF (*.pdf)": the filter text the dialog shows.
QString nameFilterText(const FileFilter& filter);

}  // namespace kelvora
