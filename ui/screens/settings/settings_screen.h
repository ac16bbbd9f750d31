// The settings page: display choices, the web server's address and upload token with a
// connection test, and the updates card.
#pragma once

#include "data/publish/publish_settings.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class AppServices;
class Card;
class DisplaySettings;
class HowToBox;
class PublishSettingsSaver;
class Timer;
class UpdatesCard;

class SettingsScreen : public QWidget {
  Q_OBJECT
public:
  // A pause this long in typing the token stores it (so does leaving the field).
  static constexpr int kTokenPauseMs = 400;

  explicit SettingsScreen(AppServices& services, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  DisplaySettings* displaySettings() const { return m_display; }
  QLineEdit* siteUrlField() const { return m_siteUrl; }
  QLineEdit* tokenField() const { return m_token; }
  QPushButton* showTokenButton() const { return m_showToken; }
  QPushButton* testButton() const { return m_test; }
  QLabel* messageLabel() const { return m_message; }
  UpdatesCard* updatesCard() const { return m_updates; }
  // Where the page's cards go, in order.
  QVBoxLayout* column() const { return m_column; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void retranslate();
  void loadSettings();
  void siteUrlEdited(const QString& text);
  void tokenEdited(const QString& text);
  void saveToken();
  void toggleTokenShown();
  void showTokenState();
  void testConnection();
  void showMessage();

  AppServices& m_services;
  PublishSettingsSaver* m_saver;
  std::unique_ptr<Timer> m_tokenPause;
  PublishSettings m_settings;
  bool m_tokenShown = false;
  bool m_testing = false;
  // The last test's answer: success, or its error; nothing before a test or after a change.
  struct TestOutcome {
    bool ok = false;
    QString errorKey;    // the catalogue key of a failure
    QString serverText;  // shown beside the key's text: the server's words, another site, a detail
  };
  std::optional<TestOutcome> m_outcome;
  // Bumped on leaving the page, so an answer of a test begun before is not shown after.
  int m_visit = 0;

  QLabel* m_heading;
  QVBoxLayout* m_column;
  DisplaySettings* m_display;
  Card* m_website;
  QLabel* m_websiteTitle;
  QLabel* m_websiteHint;
  QLabel* m_siteUrlLabel;
  QLineEdit* m_siteUrl;
  QLabel* m_tokenLabel;
  QLineEdit* m_token;
  QPushButton* m_showToken;
  QLabel* m_tokenHint;
  QPushButton* m_test;
  QLabel* m_message;
  UpdatesCard* m_updates;
};

}  // namespace kelvora
