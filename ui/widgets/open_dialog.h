// Choosing a file to read (a workbook, a rules file): behind a small interface that tests replace.
#pragma once

#include "data/host/chooser_folders.h"
#include "data/host/host.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kelvora {

class OpenDialog {
public:
  virtual ~OpenDialog() = default;
  // Opens the chooser and returns at once; done runs once, later, with the chosen absolute path
  // or nullopt when the user cancels.
  virtual void open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) = 0;
};

// The toolkit's file chooser, window-modal over the parent's window, without a nested loop.
// It starts in the folder last used for the kind of file (see ChooserFolders).
class NativeOpenDialog : public OpenDialog {
public:
  // parent gives the window the chooser belongs to (may give nullptr); the folders must outlive
  // the chooser.
  NativeOpenDialog(ChooserFolders& folders, std::function<QWidget*()> parent);
  void open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) override;

private:
  ChooserFolders& m_folders;
  std::function<QWidget*()> m_parent;
};

// "Workbook (*.xlsx *.xlsm)".
QString fileFilterText(const FileFilter& filter);

}  // namespace kelvora
