/*
 * Shows the language, the theme and the guides setting as the app services hold them, and writes
 * the user's choices back. A control's signal goes to its service, and the service's change signal
 * comes back to showCurrent() or retranslate(), which set the controls from the service again. The
 * card keeps no copy of the values, so a change made elsewhere shows here as well.
 */
#include "ui/screens/settings/display_settings.h"

#include "ui/app/app_services.h"
#include "ui/screens/common/screen_page.h"
#include "ui/app/theme_setting.h"
#include "ui/widgets/input_fields.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

DisplaySettings::DisplaySettings(AppServices& services, QWidget* parent)
    : Card(parent),
      m_services(services),
      m_title(addCardTitle(this)),
      m_language(new SegmentedButtons),
      m_theme(new SegmentedButtons),
      m_guides(new QCheckBox) {
  QVBoxLayout* form = addForm(this);
  m_language->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  m_theme->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  m_languageLabel = addSetting(form, m_language);
  m_themeLabel = addSetting(form, m_theme);
  // The languages' own names, alike in both languages.
  m_language->setOptions({{languageCode(Language::af), QStringLiteral("Afrikaans")},
                          {languageCode(Language::en), QStringLiteral("English")}});
  auto* guides = new QWidget;
  auto* guidesLayout = new QVBoxLayout(guides);
  guidesLayout->setContentsMargins(0, 0, 0, 0);
  guidesLayout->setSpacing(4);
  guidesLayout->addWidget(m_guides);
  m_guidesHint = makeHint(guides);
  guidesLayout->addWidget(m_guidesHint);
  form->addWidget(guides);

  connect(m_language, &SegmentedButtons::valueChosen, this, [this](const QString& code) {
    m_services.language().setLang(parseLanguage(code));
  });
  // A name that parseTheme does not know changes nothing. The values are read back either way, so
  // the buttons end on the theme in force, not on the one clicked.
  connect(m_theme, &SegmentedButtons::valueChosen, this, [this](const QString& name) {
    if (const auto theme = parseTheme(name)) m_services.theme().setTheme(*theme);
    showCurrent();
  });
  // The comparison comes first, so a box that already agrees with the setting starts no write.
  connect(m_guides, &QCheckBox::toggled, this, [this](bool show) {
    if (show != m_services.guides().guidesVisible() && !m_services.guides().setGuidesVisible(show)) {
      showCurrent();  // not stored: show the setting as it stands
    }
  });
  connect(&services.guides(), &GuideSettings::guidesVisibleChanged, this, &DisplaySettings::showCurrent);
  connect(&services.theme(), &ThemeSetting::themeChanged, this, &DisplaySettings::showCurrent);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &DisplaySettings::retranslate);
  // Comes last because it writes to the labels and hints made above and fills the theme buttons.
  retranslate();
}

void DisplaySettings::retranslate() {
  const Translate t = m_services.language().t();
  m_title->setText(t(TextKey::display));
  m_languageLabel->setText(t(TextKey::language));
  m_themeLabel->setText(t(TextKey::theme));
  // The theme names stay the same and only the captions change with the language, so the options
  // are set anew here and showCurrent() below picks the current one again.
  m_theme->setOptions({{themeName(Theme::light), t(TextKey::themeLight)},
                       {themeName(Theme::dark), t(TextKey::themeDark)}});
  m_guides->setText(t(TextKey::showGuides));
  m_guidesHint->setText(t(TextKey::showGuidesHint));
  showCurrent();
}

void DisplaySettings::showCurrent() {
  m_language->setCurrentValue(languageCode(m_services.language().lang()));
  m_theme->setCurrentValue(themeName(m_services.theme().theme()));
  // setChecked() would emit toggled and run the handler that stores the setting; the blocker holds
  // the signal back until this method returns.
  const QSignalBlocker quiet(m_guides);
  m_guides->setChecked(m_services.guides().guidesVisible());
}

}  // namespace kelvora
