// The rules editor of the built-in sets, and of one over ten days, in both themes and languages,
// written to the build folder (gallery/) to be looked at: the window at both sizes from the top,
// then scrolled halfway and the whole editor at the larger size.
#include "ui/screens/rules/rules_editor.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/rotation.h"
#include "data/host/key_value_storage.h"
#include "ui/texts/language.h"
#include "ui/widgets/theme.h"
#include "support/manual_clock.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/tab_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(RulesEditorGallery, BuiltInSetsInBothThemesAndLanguages) {
  MemoryKeyValueStorage storage;
  LanguageProvider language(storage);
  test::ManualClock clock;
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      language.setLang(lang);
      std::vector<RuleSet> sets = builtInRuleSets();
      // Ten days: the zones of each day wrap instead of squeezing.
      RuleSet tenDays = sets.front();
      tenDays.id = "ten-days";
      tenDays.structure.days = 10;
      tenDays.structure.rotation = extendRotation(tenDays.structure.rotation, 10, int(tenDays.structure.zones.size()));
      sets.push_back(tenDays);
      for (const auto& set : sets) {
        const QString name = QStringLiteral("rules-editor-%1-%2-%3")
                                 .arg(QString::fromStdString(set.id), themeName(theme), languageCode(lang));
        auto* editor = new RulesEditor(&language, clock);
        editor->setForDisabled(set.id == "trevan-disabled");
        editor->setRules(set);
        test::TabPage page(editor);
        test::lookAtEverySize(page, name + QStringLiteral("-top"));
        QScrollBar* bar = page.scroll()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        EXPECT_TRUE(test::savePicture(page.grab().toImage(), name + QStringLiteral("-middle")));
        EXPECT_TRUE(test::savePicture(page.scroll()->widget()->grab().toImage(), name + QStringLiteral("-whole")));
      }
    }
  }
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
