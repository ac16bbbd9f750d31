// The language setting: read once, Afrikaans unless English is stored, written before it switches.
#include "data/host/key_value_storage.h"
#include "ui/texts/language.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Storage whose writes fail, as a full disk or a read-only profile would.
class RefusingStorage : public MemoryKeyValueStorage {
public:
  // Only writing is replaced. Reading is inherited, and as nothing gets stored, a provider finds
  // no earlier choice.
  bool setItem(const QString&, const QString&) override { return false; }
};

// The first case stores nothing and the last an empty string; both must give Afrikaans. "EN" shows
// that case counts.
TEST(LanguageProvider, ReadsTheStoredChoiceAndFallsBackToAfrikaans) {
  const struct {
    std::optional<QString> stored;
    Language expected;
  } cases[] = {
      {std::nullopt, Language::af},
      {QStringLiteral("af"), Language::af},
      {QStringLiteral("en"), Language::en},
      {QStringLiteral("EN"), Language::af},
      {QStringLiteral("de"), Language::af},
      {QString(), Language::af},
  };
  for (const auto& c : cases) {
    MemoryKeyValueStorage storage;
    // Stored before the provider is built, because the provider reads its setting only once.
    if (c.stored) storage.setItem(QStringLiteral("kelvora.lang"), *c.stored);
    LanguageProvider provider(storage);
    EXPECT_EQ(provider.lang(), c.expected) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
  }
}

TEST(LanguageProvider, ChoosingEnglishStoresItSignalsAndSurvivesARestart) {
  MemoryKeyValueStorage storage;
  LanguageProvider provider(storage);
  EXPECT_EQ(provider.t()(TextKey::langCode), QStringLiteral("af"));
  EXPECT_EQ(provider.t()(TextKey::otherLang), QStringLiteral("English"));
  // Falling back to Afrikaans must not write it down as if it had been chosen.
  EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.lang")).has_value());

  // The spy counts only signals sent after it is made, so it has to stand before the switch.
  QSignalSpy changed(&provider, &LanguageProvider::languageChanged);
  provider.setLang(Language::en);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<Language>(), Language::en);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.lang")), QStringLiteral("en"));
  EXPECT_EQ(provider.t()(TextKey::langCode), QStringLiteral("en"));
  EXPECT_EQ(provider.t()(TextKey::otherLang), QStringLiteral("Afrikaans"));

  // Choosing the current language again is no change, so the count stays at 1.
  provider.setLang(Language::en);
  EXPECT_EQ(changed.count(), 1);

  // A second provider on the same storage plays the part of the next start.
  LanguageProvider afterRestart(storage);
  EXPECT_EQ(afterRestart.lang(), Language::en);
}

TEST(LanguageProvider, SwitchesForThisRunWhenTheChoiceCannotBeStored) {
  RefusingStorage storage;
  LanguageProvider provider(storage);
  provider.setLang(Language::en);
  // The failed write does not hold back the switch, but a later start would find nothing stored.
  EXPECT_EQ(provider.lang(), Language::en);
}

TEST(LanguageProvider, WithoutAProviderTheLanguageIsAfrikaans) {
  // Both helpers must accept a null provider and still give a usable result.
  EXPECT_EQ(languageOf(nullptr), Language::af);
  EXPECT_EQ(translatorOf(nullptr)(TextKey::cancel), QStringLiteral("Kanselleer"));
}

}  // namespace
}  // namespace kelvora
