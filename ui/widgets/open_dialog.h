// Choosing a file to read (a workbook, a rules file): behind a small interface that tests replace.
#pragma once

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
// It starts in the folder of the last file chosen (the documents folder at first).
class NativeOpenDialog : public OpenDialog {
public:
  // parent gives the window the chooser belongs to (may give nullptr).
  explicit NativeOpenDialog(std::function<QWidget*()> parent);
  void open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) override;

private:
  std::function<QWidget*()> m_parent;
  QString m_lastFolder;
};

// "Workbook (*.xlsx *.xlsm)".
QString fileFilterText(const FileFilter& filter);

}  // namespace kelvora
