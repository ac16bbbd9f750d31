#include "ui/frame/frame_views.h"

#include "ui/frame/app_services.h"
#include "ui/texts/text_catalogue.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace kelvora {

namespace {

// A stand-in page: the view's title, kept in the current language, until the screen lands.
QWidget* titledPage(AppServices& services, TextKey title, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* heading = new QLabel(page);
  heading->setProperty("heading", true);
  layout->addWidget(heading);
  layout->addStretch(1);
  LanguageProvider& language = services.language();
  auto render = [heading, &language, title] { heading->setText(language.t()(title)); };
  render();
  QObject::connect(&language, &LanguageProvider::languageChanged, heading, render);
  return page;
}

}  // namespace

QWidget* makeCompetitionsList(AppServices& services, std::function<void(QString)> open,
                              QWidget* parent) {
  Q_UNUSED(open);
  QWidget* page = titledPage(services, TextKey::competitions, parent);
  page->setObjectName(QStringLiteral("competitionsList"));
  return page;
}

QWidget* makeCompetitionScreen(AppServices& services, QString id, std::function<void()> back,
                               QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("competitionScreen"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* backButton = new QPushButton(page);
  backButton->setObjectName(QStringLiteral("back"));
  backButton->setProperty("variant", QStringLiteral("link"));
  auto* heading = new QLabel(id, page);
  heading->setTextFormat(Qt::PlainText);
  heading->setProperty("heading", true);
  layout->addWidget(backButton, 0, Qt::AlignLeft);
  layout->addWidget(heading);
  layout->addStretch(1);
  LanguageProvider& language = services.language();
  auto render = [backButton, &language] {
    backButton->setText(QStringLiteral("← ") + language.t()(TextKey::back));
  };
  render();
  QObject::connect(&language, &LanguageProvider::languageChanged, backButton, render);
  QObject::connect(backButton, &QPushButton::clicked, page, [back = std::move(back)] {
    if (back) back();
  });
  return page;
}

QWidget* makeRuleSetLibrary(AppServices& services, QWidget* parent) {
  return titledPage(services, TextKey::ruleSets, parent);
}

QWidget* makeSettingsScreen(AppServices& services, QWidget* parent) {
  return titledPage(services, TextKey::settings, parent);
}

QWidget* makeHelpPage(AppServices& services, QWidget* parent) {
  return titledPage(services, TextKey::help, parent);
}

QWidget* makeUpdateBanner(AppServices&, QWidget* parent) {
  auto* banner = new QWidget(parent);
  banner->setObjectName(QStringLiteral("updateBanner"));
  banner->hide();
  return banner;
}

}  // namespace kelvora
