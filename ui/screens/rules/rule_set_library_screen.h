// The rule-set library: the built-in sets and the library's own, each with its actions, and the
// rules editor over one library set with automatic saving.
#pragma once

#include "core/model/rule_set.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class AppServices;
class Card;
class OpenDialog;
class RulesEditor;
class Timer;

class RuleSetLibraryScreen : public QWidget {
  Q_OBJECT
public:
  // An open set is saved this long after its last change.
  static constexpr int kSaveDelayMs = 400;

  explicit RuleSetLibraryScreen(AppServices& services, QWidget* parent = nullptr);
  ~RuleSetLibraryScreen() override;

  // The chooser of the import; the toolkit's own unless replaced (tests).
  void setOpenDialog(std::unique_ptr<OpenDialog> dialog);

  // The library as last read, in the store's order.
  const std::vector<RuleSet>& library() const { return m_library; }
  // The set in the editor, if one is open.
  const std::optional<RuleSet>& openSet() const { return m_open; }
  bool isLoading() const { return m_loading > 0; }

  // One card per set, built-ins first; the row's buttons by their action.
  struct Row {
    std::string id;
    bool builtIn = false;
    Card* card = nullptr;
    QLabel* line = nullptr;
    QPushButton* edit = nullptr;       // library sets only
    QPushButton* duplicate = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* remove = nullptr;     // library sets only
  };
  const std::vector<Row>& rows() const { return m_rows; }
  QPushButton* importButton() const { return m_import; }
  QLabel* errorLabel() const { return m_error; }
  QPushButton* backButton() const { return m_back; }
  QPushButton* editorExportButton() const { return m_editorExport; }
  RulesEditor* editor() const { return m_editor; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void retranslate();
  void reload(std::function<void()> then = {});
  void rebuildRows();
  void addRow(const RuleSet& set, bool builtIn);
  void openEditor(const RuleSet& set);
  void closeEditor();
  void editorChanged(const RuleSet& rules);
  void flushSave();
  void save(const RuleSet& set, std::function<void()> then);
  void duplicate(const RuleSet& set);
  void exportSet(const RuleSet& set);
  void importRules();
  void importFile(const QString& path);
  void remove(const RuleSet& set);
  void setError(std::optional<QString> error);

  AppServices& m_services;
  std::unique_ptr<OpenDialog> m_openDialog;
  std::unique_ptr<Timer> m_saveTimer;
  std::function<void()> m_unsubscribe;
  std::vector<RuleSet> m_library;
  std::optional<RuleSet> m_open;
  std::optional<QString> m_errorText;
  int m_loading = 0;

  QStackedWidget* m_pages;
  QLabel* m_heading;
  QPushButton* m_import;
  QLabel* m_hint;
  QLabel* m_error;
  QVBoxLayout* m_rowsColumn;
  std::vector<Row> m_rows;
  QPushButton* m_back;
  QLabel* m_editorHeading;
  QPushButton* m_editorExport;
  QLabel* m_editorHint;
  RulesEditor* m_editor;
};

}  // namespace kelvora
