// Where a competition is run: its toolbar, tab bar, guides and tabs over the document that holds
// the record. Opened by the frame with a competition id and a way back to the list.
#pragma once

#include "ui/screens/competition/competition_tab_ids.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QTabBar;
class QVBoxLayout;

namespace kelvora {

class AppServices;
class CompetitionDocument;
class CompetitionTab;
class HowToBox;

class CompetitionScreen : public QWidget {
  Q_OBJECT

 public:
  // Loads the record at once; `back` returns to the competitions list. Leaving (back, or the
  // screen destroyed) saves a change still waiting for its delay.
  CompetitionScreen(AppServices& services, QString id, std::function<void()> back,
                    QWidget* parent = nullptr);
  ~CompetitionScreen() override;

  CompetitionDocument& document() { return *m_document; }
  TabId chosenTab() const { return m_chosen; }
  QScrollArea* page() const { return m_scroll; }
  // The tab in view; meaningful while a record is shown.
  TabId visibleTab() const { return m_visible; }
  // The tab bar's tabs in their order.
  std::vector<TabId> tabBarTabs() const { return m_barTabs; }
  // Shows the tab as if its label was pressed; ignored for a tab the bar lacks.
  void chooseTab(TabId tab);
  // The tab's widget once it has been shown, else null.
  CompetitionTab* tabWidget(TabId tab) const;
  CompetitionTab* publishPanel() const { return m_publishPanel; }

  QPushButton* backButton() const { return m_back; }
  QTabBar* tabBar() const { return m_tabBar; }
  QLabel* saveStateLabel() const { return m_saveState; }
  QLabel* statusLabel() const { return m_status; }

 private:
  void goBack();
  // The first record arrived: choose the tab it opens on.
  void onOpened();
  void onRecordChanged();
  void showStatus();
  void showSaveState();
  void showHeading();
  void retranslate();
  void rebuildTabBar();
  void onTabBarChanged(int index);
  void showVisibleTab(bool shownAgain);
  void showPublishPlace();
  CompetitionTab* ensureTab(TabId tab);
  // Scrolls the page to the offset as soon as the shown tab has set its height.
  void scrollTo(int offset);

  AppServices& m_services;
  std::function<void()> m_backAction;
  std::unique_ptr<CompetitionDocument> m_document;
  TabId m_chosen = TabId::scoreCards;
  TabId m_visible = TabId::scoreCards;
  std::vector<TabId> m_barTabs;
  std::map<TabId, CompetitionTab*> m_tabs;
  CompetitionTab* m_publishPanel = nullptr;
  bool m_rebuildingBar = false;

  QPushButton* m_back;
  QLabel* m_name;
  QLabel* m_section;
  QWidget* m_publishPlace;
  QLabel* m_saveState;
  QLabel* m_readOnly;
  QLabel* m_status;
  QWidget* m_body;
  QSpacerItem* m_filler;
  QTabBar* m_tabBar;
  QScrollArea* m_scroll;
  HowToBox* m_howTo;
  QWidget* m_publishHowToPlace;
  QWidget* m_tabsPlace;
  QVBoxLayout* m_tabsLayout;
  CompetitionTab* m_current = nullptr;
  // Where the page was left on each tab; a tab not yet left opens at its top.
  std::map<TabId, int> m_offsets;
};

}  // namespace kelvora
