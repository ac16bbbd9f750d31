// The competition's own rules: the rules editor under four actions on the whole set (keep it in
// the library, export it, replace it from a file, put back its built-in template).
#pragma once

#include "ui/screens/competition/competition_tab.h"

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

class OpenDialog;
class RulesEditor;
class WarningBlock;

class RulesTab : public CompetitionTab {
  Q_OBJECT
public:
  RulesTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~RulesTab() override;

  void showRecord(const CompetitionView& view) override;
  void reset() override;

  // The chooser of the import; the toolkit's own unless replaced (tests).
  void setOpenDialog(std::unique_ptr<OpenDialog> dialog);

  QPushButton* saveToLibraryButton() const { return m_saveToLibrary; }
  QPushButton* exportButton() const { return m_export; }
  QPushButton* importButton() const { return m_import; }
  QPushButton* resetButton() const { return m_reset; }
  QLabel* statusLabel() const { return m_status; }
  RulesEditor* editor() const { return m_editor; }

private:
  struct Status {
    QString text;
    bool error = false;
  };

  void retranslate();
  void refresh();
  // An edit of the editor; asked first when it would move entered catches to other pegs.
  void editRules(const RuleSet& rules);
  void setStatus(std::optional<Status> status);
  void saveToLibrary();
  void storeInLibrary(const RuleSet& rules, bool newId);
  void exportRules();
  void importRules();
  void importFile(const QString& path);
  void resetToTemplate();

  RuleSet m_rules;
  CompetitionView m_view;  // valid until the next showRecord
  bool m_hasCatches = false;
  bool m_readOnly = false;
  bool m_shown = false;
  std::optional<Status> m_message;
  std::unique_ptr<OpenDialog> m_openDialog;

  QPushButton* m_saveToLibrary;
  QPushButton* m_export;
  QPushButton* m_import;
  QPushButton* m_reset;
  QLabel* m_status;
  QLabel* m_hint;
  WarningBlock* m_issues;
  RulesEditor* m_editor;
};

}  // namespace kelvora
