// A tab or panel on a page that scrolls, laid out as the competition screen shows its tabs, for
// the gallery pictures.
#pragma once

#include <QWidget>

class QScrollArea;

namespace kelvora::test {

class TabPage : public QWidget {
 public:
  // Takes `content` into the page; `stretch` adds room below it, as a panel under a tab has.
  explicit TabPage(QWidget* content, bool stretch = false);

  QScrollArea* scroll() const { return m_scroll; }

 private:
  QScrollArea* m_scroll;
};

}  // namespace kelvora::test
