// A card whose body folds under its title line.
#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>

class QPushButton;
class QVBoxLayout;

namespace kelvora {

// A fold's title line: an arrow that points down when open, then the title (a literal "&").
QString foldSummaryText(bool open, const QString& title);

// Remembers which sections are open, by key, for a screen that rebuilds its sections when it
// reloads its data; owned by the screen.
class FoldMemory {
public:
  bool isOpen(const QString& key, bool fallback) const { return m_open.value(key, fallback); }
  void setOpen(const QString& key, bool open) { m_open.insert(key, open); }
  void clear() { m_open.clear(); }

private:
  QHash<QString, bool> m_open;
};

// The title line toggles the body. Replacing the body or the title keeps the fold state; with a
// memory and a key, a rebuilt section opens as the one before it was left.
class FoldSection : public QFrame {
  Q_OBJECT
public:
  explicit FoldSection(QWidget* parent = nullptr);
  FoldSection(FoldMemory* memory, const QString& key, bool openByDefault, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return m_title; }
  // Takes ownership; the previous body is deleted.
  void setBody(QWidget* body);
  QWidget* body() const { return m_body; }

  bool isOpen() const { return m_open; }
  void setOpen(bool open);
  void toggle() { setOpen(!m_open); }

  QPushButton* summaryButton() const { return m_summary; }

Q_SIGNALS:
  void openChanged(bool open);

private:
  void render();

  FoldMemory* m_memory = nullptr;
  QString m_key;
  QString m_title;
  bool m_open = false;
  QPushButton* m_summary;
  QVBoxLayout* m_layout;
  QPointer<QWidget> m_body;
};

}  // namespace kelvora
