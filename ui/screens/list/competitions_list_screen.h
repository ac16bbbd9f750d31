// The home page: every competition on this computer and those only on the server, today's first
// and the rest folded by year; creating, importing and deleting for users who may edit.
#pragma once

#include "ui/screens/list/competition_list_entries.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class AppServices;
class FoldMemory;
class FoldSection;
class HalvardCupPanel;
class NewCompetitionForm;
class OpenDialog;
class RankingListPanel;
struct WorkbookLoad;

class CompetitionsListScreen : public QWidget {
  Q_OBJECT
public:
  CompetitionsListScreen(AppServices& services, QWidget* parent = nullptr);
  ~CompetitionsListScreen() override;

  // The chooser the import opens (not owned; it must outlive the screen). The toolkit's chooser
  // over this window until one is set.
  void setOpenDialog(OpenDialog* dialog);

  // Reads the four sources again and redraws what changed.
  void reload();

  // What the screen shows, for the frame's tests and the screen's own.
  const ListGroups& groups() const { return m_groups; }
  bool isImporting() const { return m_importing; }
  // A reload is waiting for the store.
  bool isLoading() const { return m_loading; }
  QString errorText() const;
  // Why the stored competitions could not be read, in the interface language; empty once they
  // were.
  QString readError() const;
  QPushButton* newButton() const { return m_newButton; }
  QPushButton* importButton() const { return m_importButton; }
  NewCompetitionForm* form() const { return m_form; }
  QPushButton* openButton(const QString& id) const;
  QPushButton* deleteButton(const QString& id) const;
  FoldSection* yearSection(const QString& year) const;
  HalvardCupPanel* halvardCupPanel(const QString& year) const;
  RankingListPanel* rankingPanel() const { return m_ranking; }

Q_SIGNALS:
  void openCompetition(const QString& id);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  struct Loaded;
  void apply(Loaded loaded);
  void retranslate();
  void renderToolbar();
  void renderList(bool force);
  QWidget* entryRow(const ListEntry& entry, QWidget* parent);
  void startAgain();
  void showForm();
  void create(const NewCompetitionValues& values);
  void startImport();
  void importFile(const QString& path);
  void importLoaded(const WorkbookLoad& load, const QString& fileName);
  void finishImport();
  void askDelete(const ListEntry& entry);
  void setError(const QString& text);
  void failedToRead(const HostError& error);

  AppServices& m_services;
  std::unique_ptr<OpenDialog> m_ownOpenDialog;
  OpenDialog* m_openDialog = nullptr;
  std::function<void()> m_unsubscribe;
  int m_loadGeneration = 0;
  bool m_left = false;
  bool m_loading = false;

  std::vector<RecordSummary> m_local;
  RevisionMap m_revisions;
  std::vector<RemoteCompetition> m_remote;
  std::vector<RuleSet> m_library;
  ListGroups m_groups;
  QString m_drawn;  // what the list was last drawn from; an equal reload redraws nothing
  std::optional<HostError> m_readError;

  bool m_importing = false;
  bool m_creating = false;
  std::unique_ptr<QFutureWatcher<WorkbookLoad>> m_importWatcher;

  QLabel* m_heading;
  QPushButton* m_newButton;
  QPushButton* m_importButton;
  QLabel* m_error;
  NewCompetitionForm* m_form;
  QVBoxLayout* m_listLayout;
  QPointer<QWidget> m_listArea;
  std::unique_ptr<FoldMemory> m_folds;
  QHash<QString, QPointer<FoldSection>> m_yearSections;
  QHash<QString, QPointer<QPushButton>> m_openButtons;
  QHash<QString, QPointer<QPushButton>> m_deleteButtons;
  QHash<QString, QPointer<HalvardCupPanel>> m_cupPanels;
  RankingListPanel* m_ranking = nullptr;
};

}  // namespace kelvora
