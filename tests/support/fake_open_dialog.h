// An open dialog that answers as the test says, later, as the real chooser does.
#pragma once

#include "ui/widgets/open_dialog.h"

#include <QTimer>

#include <optional>
#include <vector>

namespace kelvora::test {

class FakeOpenDialog : public OpenDialog {
public:
  void open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) override {
    offered.push_back(filter);
    QTimer::singleShot(0, [answer = answer, done = std::move(done)] { done(answer); });
  }

  // The path chosen; nullopt is a cancel.
  std::optional<QString> answer;
  // Every filter the chooser was opened with, in order.
  std::vector<FileFilter> offered;
};

}  // namespace kelvora::test
