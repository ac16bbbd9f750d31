// The competition's place on the makers' web server, in the competition screen's toolbar:
// publish or update the results page, its time, copy or open its address, and take it down.
#pragma once

#include "core/model/competition.h"
#include "ui/screens/competition/competition_tab.h"

#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

struct PublishError;

class PublishPanel : public CompetitionTab {
  Q_OBJECT
public:
  PublishPanel(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~PublishPanel() override;

  void showRecord(const CompetitionView& view) override;
  // Forgets the last message (a request under way still answers).
  void reset() override;

  // The public page under the current settings; empty before the first publish.
  QString publicAddress() const;
  bool isBusy() const { return m_busy; }

  QPushButton* publishButton() const { return m_publish; }
  QLabel* publishedLabel() const { return m_publishedAt; }
  QPushButton* copyButton() const { return m_copy; }
  QPushButton* openButton() const { return m_open; }
  QPushButton* removeButton() const { return m_remove; }
  QLabel* messageLabel() const { return m_message; }

private:
  // The one message: a catalogue key's text (with the server's detail for server errors), or
  // a text of its own.
  struct Message {
    QString key;
    QString detail;
    bool error = false;
  };

  void publish();
  void askToUnpublish();
  void unpublish();
  void copyLink();
  void openSite();
  // Records `publish` (or its removal) on the stored copy and on the edited record, then shows
  // `okKey`. Runs whether or not the panel is still there.
  static void recordPublish(AppServices& services, QPointer<PublishPanel> panel, std::string id,
                            std::optional<PublishInfo> info, QString okKey);
  void finish(std::optional<Message> message);
  static Message errorMessage(const PublishError& error);
  void render();

  const CompetitionRecord* m_record = nullptr;
  const CompetitionResults* m_results = nullptr;
  std::optional<PublishInfo> m_info;
  bool m_busy = false;
  std::optional<Message> m_shown;

  QPushButton* m_publish;
  QLabel* m_publishedAt;
  QPushButton* m_copy;
  QPushButton* m_open;
  QPushButton* m_remove;
  QLabel* m_message;
};

}  // namespace kelvora
