// The one control through which a screen prints a report: builds it on demand off the window's
// thread, asks where to save it, writes it and then offers to show the file in its folder.
#pragma once

#include "data/host/clock.h"
#include "data/host/file_helpers.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

class LanguageProvider;
struct ReportExports;

// The failure's message, or the failure itself (its type's name) when it carries none.
QString failureMessage(std::exception_ptr failure);

// Shows, side by side: the button ("PDF: " and the label, or "Working…" while busy and
// disabled), a "Show in folder" link after a save that gave a path, and the error text after a
// failed attempt. A cancelled save is no failure and shows nothing.
class PdfButton : public QWidget {
  Q_OBJECT
public:
  // Builds the PDF from the report functions; printedAt is the clock's local time at the click.
  // It runs on a worker thread: it must own what it reads (capture by value), never a widget.
  using Make = std::function<QByteArray(const ReportExports&, const QDateTime& printedAt)>;
  // Gives the report functions, making them ready on the first call; called on the window's
  // thread at every click.
  using ExportsProvider = std::function<const ReportExports&()>;

  // Saves and reveals through `files`; the clock must outlive the button.
  PdfButton(ExportsProvider exports, FileHelpers files, const Clock& clock,
            const LanguageProvider* language, QWidget* parent = nullptr);
  ~PdfButton() override;

  // The report's name on the button.
  QString label() const { return m_label; }
  void setLabel(const QString& label);
  // The file name before clean-up and extension.
  QString title() const { return m_title; }
  void setTitle(const QString& title) { m_title = title; }
  void setMake(Make make) { m_make = std::move(make); }
  // The secondary look (the default); false gives the primary look.
  bool isSecondary() const { return m_secondary; }
  void setSecondary(bool secondary);

  bool isBusy() const { return m_busy; }
  // The path of the last save, when it gave one.
  std::optional<QString> savedPath() const { return m_savedPath; }
  // The last attempt's failure, when it failed.
  std::optional<QString> errorText() const { return m_error; }

  QPushButton* button() const { return m_button; }
  QPushButton* showInFolderButton() const { return m_showInFolder; }
  QLabel* errorLabel() const { return m_errorLabel; }

  // What a click on the button does.
  void build();

Q_SIGNALS:
  // Each attempt has ended: saved, cancelled or failed.
  void finished();

private:
  struct Built;
  void saveBuilt(const Built& built);
  void end(std::optional<QString> savedPath, std::optional<QString> error);
  void reveal();
  void render();

  ExportsProvider m_exports;
  FileHelpers m_files;
  const Clock& m_clock;
  QPointer<const LanguageProvider> m_language;
  QString m_label;
  QString m_title;
  Make m_make;
  bool m_secondary = true;
  bool m_busy = false;
  std::optional<QString> m_savedPath;
  std::optional<QString> m_error;
  QPushButton* m_button;
  QPushButton* m_showInFolder;
  QLabel* m_errorLabel;
};

}  // namespace kelvora
