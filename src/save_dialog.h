// The save dialog behind fileSaveDialog; tests replace it.
#pragma once

#include "data/host/chooser_folders.h"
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

// The toolkit's save dialog, opened window-modal without a nested event loop, in the folder last
// used for the kind of file (see ChooserFolders).
class NativeSaveDialog : public SaveDialog {
 public:
  // parent gives the window the dialog belongs to (may give nullptr); the folders must outlive
  // the dialog.
  NativeSaveDialog(ChooserFolders& folders, std::function<QWidget*()> parent);
  void ask(const QString& fileName, const FileFilter& filter,
           std::function<void(std::optional<QString>)> done) override;

 private:
  ChooserFolders& m_folders;
  std::function<QWidget*()> m_parent;
};

// "PDF (*.pdf)": the filter text the dialog shows.
QString nameFilterText(const FileFilter& filter);

}  // namespace kelvora
