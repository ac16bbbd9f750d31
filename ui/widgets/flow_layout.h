// Two wrapping layouts: a row of controls that wraps (toolbars) and columns of equal cards.
#pragma once

#include <QLayout>
#include <QList>

namespace kelvora {

// The item list both layouts keep; each lays its items out in `arrange`, which gives the height
// used and moves the items only when `apply` is set.
class ArrangingLayout : public QLayout {
public:
  ~ArrangingLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(m_items.size()); }
  QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
  QLayoutItem* takeAt(int index) override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

protected:
  ArrangingLayout(QWidget* parent, int spacing);
  virtual int arrange(const QRect& rect, bool apply) const = 0;
  const QList<QLayoutItem*>& items() const { return m_items; }

private:
  QList<QLayoutItem*> m_items;
};

// Items at their preferred size, left to right, wrapping to a new line when the width runs out.
class FlowLayout : public ArrangingLayout {
public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 12);

  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override;

protected:
  int arrange(const QRect& rect, bool apply) const override;
};

// Cards in as many equal columns as fit at the minimum card width, filling the whole width; one
// column, as wide as the space, when even one does not fit. Cards are 14 px apart, each as tall
// as its content, at the top of its row.
class CardColumnsLayout : public ArrangingLayout {
public:
  // Minimum card widths of the screens.
  static constexpr int kNormal = 380;
  static constexpr int kTeams = 540;
  static constexpr int kNarrow = 200;
  static constexpr int kRulesEditor = 520;

  explicit CardColumnsLayout(int minimumCardWidth = kNormal, QWidget* parent = nullptr);

  int columnsFor(int width) const;

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  QSize sizeHint() const override;

protected:
  int arrange(const QRect& rect, bool apply) const override;

private:
  int m_minimumCardWidth;
};

// A toolbar: a widget whose controls wrap, 12 px apart.
QWidget* makeToolbar(QWidget* parent = nullptr);

}  // namespace kelvora
