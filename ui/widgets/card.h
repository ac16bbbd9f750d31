// The pieces screens are laid out with: a card, and a warning block beside the data.
#pragma once

#include <QFrame>
#include <QScrollArea>

class QLabel;
class QVBoxLayout;

namespace kelvora {

// Card background, a border, 8 px corners, 14 by 16 px padding; children go into its layout.
class Card : public QFrame {
  Q_OBJECT
public:
  explicit Card(QWidget* parent = nullptr);
  QVBoxLayout* body() const { return m_body; }

private:
  QVBoxLayout* m_body;
};

// A table's own scroll area on a page: a table too wide for the window scrolls sideways inside
// it, while the page around it never does.
class TableScroll : public QScrollArea {
  Q_OBJECT
public:
  explicit TableScroll(QWidget* parent = nullptr);
};

// Makes a tab's own scroll area take the rest of the window's height, whatever its contents
// would ask, so that its scroll bars stay in sight; it keeps room for a few rows.
void fillRestOfTab(QScrollArea& area);

// A warning in the warning colours; the text is shown as plain text.
class WarningBlock : public QFrame {
  Q_OBJECT
public:
  explicit WarningBlock(const QString& text = {}, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;

private:
  QLabel* m_label;
};

}  // namespace kelvora
