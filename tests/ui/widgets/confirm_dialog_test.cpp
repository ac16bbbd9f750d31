// The confirm dialog driven with real key and mouse events, and the asker around it.
#include "data/host/key_value_storage.h"
#include "ui/texts/language.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/confirmer.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kelvora {
namespace {

// Checks the rule that compares a typed word, the confirm dialog driven by key and mouse events,
// and the confirmer that opens such dialogs for an asker. ConfirmDialogTest opens a dialog over a
// shown window, and its two callbacks append true or false to one vector, so a test sees both what
// was answered and how often. DialogConfirmerTest builds on that fixture but leaves opening the
// dialog to the confirmer, which passes the answer to the asker's callback unless the asker is
// destroyed first.
TEST(TypedWord, MatchesOnlyTheExactWordAfterTrimming) {
  const std::optional<QString> word = QStringLiteral("DELETE");
  const struct {
    const char* typed;
    bool matches;
  } cases[] = {
      {"DELETE", true}, {"  DELETE\t ", true}, {"delete", false}, {"DELET", false},
      {"", false},      {"DELETE!", false},    {"DE LETE", false},
  };
  // What was typed loses the blanks at both ends before an exact comparison: "  DELETE\t " becomes
  // DELETE and matches, while a blank inside the word, another case or one letter less does not.
  for (const auto& c : cases) {
    EXPECT_EQ(typedWordMatches(word, QString::fromLatin1(c.typed)), c.matches) << c.typed;
  }
  // With no word asked for, even empty input matches.
  EXPECT_TRUE(typedWordMatches(std::nullopt, QString()));
  // The word itself is compared as it stands.
  EXPECT_FALSE(typedWordMatches(QStringLiteral(" DELETE"), QStringLiteral(" DELETE")));
}

// One dialog over a window; records what was answered.
class ConfirmDialogTest : public ::testing::Test {
protected:
  // Members are destroyed in reverse order, so the window and a dialog still parented to it go
  // after the answers vector. A dialog must therefore not answer from its destruction.
  QWidget window;
  std::vector<bool> answers;
  // Becomes null when the dialog is deleted, so a test can still ask about it after an answer.
  QPointer<ConfirmDialog> dialog;

  void SetUp() override {
    window.resize(1024, 700);
    window.show();
  }

  // Opens the dialog without blocking, so the test goes on and can send it events. A second call
  // only moves the pointer and does not close the earlier dialog, so tests answer one question
  // before they open the next.
  ConfirmDialog* open(ConfirmOptions options, Language lang = Language::en) {
    dialog = new ConfirmDialog(
        std::move(options), makeTranslator(lang), [this] { answers.push_back(true); },
        [this] { answers.push_back(false); }, &window);
    dialog->open();
    return dialog;
  }

  static ConfirmOptions deleteCompetition(const QString& word) {
    return {QStringLiteral("Delete"), QStringLiteral("Delete Gauteng Open?"), QStringLiteral("Delete"), word,
            true};
  }

  // nullopt asks for no word, so the confirm button can be used from the start.
  static ConfirmOptions newDraw() {
    return {QStringLiteral("New draw"), QStringLiteral("Replace the current draw?"),
            QStringLiteral("New draw"), std::nullopt, false};
  }
};

TEST_F(ConfirmDialogTest, TypedWordEnablesConfirmAndEnterThenConfirms) {
  open(deleteCompetition(QStringLiteral("DELETE")));
  QLineEdit* field = dialog->wordField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(dialog->focusWidget(), field);
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());

  QTest::keyClicks(field, QStringLiteral("delete"));
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());
  // Return with the wrong word must neither answer nor close the dialog.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());

  field->clear();
  QTest::keyClicks(field, QStringLiteral("  DELETE "));
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  // Key_Enter is the key on the number pad and has another code than Key_Return, so both are tried
  // in this test.
  QTest::keyClick(field, Qt::Key_Enter);
  EXPECT_EQ(answers, std::vector<bool>{true});
  // After answering, the dialog may be hidden or already deleted; the check accepts either.
  EXPECT_FALSE(dialog && dialog->isVisible());
}

TEST_F(ConfirmDialogTest, EscapeCancelsWithAndWithoutATypedWord) {
  open(deleteCompetition(QStringLiteral("DELETE")));
  QTest::keyClicks(dialog->wordField(), QStringLiteral("DELETE"));
  QTest::keyClick(dialog->wordField(), Qt::Key_Escape);
  EXPECT_EQ(answers, std::vector<bool>{false});

  open(newDraw());
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
  // The answers of both dialogs are in the vector by now. The outer parentheses keep the macro
  // from splitting the braced list at its comma.
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(ConfirmDialogTest, WithoutAWordEnterConfirmsAtOnce) {
  open(newDraw());
  EXPECT_EQ(dialog->focusWidget(), dialog->confirmButton());
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ConfirmDialogTest, EnterOnTheFocusedCancelButtonCancels) {
  open(newDraw());
  // The confirm button has the focus at first in a question without a word. Once it is moved,
  // Return must follow the focus and not confirm.
  dialog->cancelButton()->setFocus();
  QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ConfirmDialogTest, ButtonsAnswerOnceOnly) {
  open(newDraw());
  QPushButton* cancel = dialog->cancelButton();
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Both calls come after the answer and may add nothing to it. They also need the dialog to exist
  // still, so it may not be deleted directly while answering.
  dialog->reject();
  dialog->accept();
  EXPECT_EQ(answers, std::vector<bool>{false});

  open(newDraw());
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(ConfirmDialogTest, ShowsTheQuestionAndTheWordInTheInterfaceLanguage) {
  open(deleteCompetition(QStringLiteral("VERWYDER")), Language::af);
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Tik VERWYDER om te bevestig")));
  // The question is shown as the caller passed it, here in English; only the dialog's own texts
  // follow the language.
  EXPECT_TRUE(texts.contains(QStringLiteral("Delete Gauteng Open?")));
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Kanselleer"));
}

TEST_F(ConfirmDialogTest, DangerDrawsTheConfirmButtonInTheDangerColourOfEitherTheme) {
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    const ThemeColours& colours = themeColours(theme);
    for (const bool danger : {true, false}) {
      ConfirmOptions options = newDraw();
      options.danger = danger;
      open(options);
      // A widget may get its final palette only when it is polished, so that is forced before the
      // colour is read.
      dialog->confirmButton()->ensurePolished();
      EXPECT_EQ(dialog->confirmButton()->palette().color(QPalette::ButtonText),
                danger ? colours.danger : colours.onAccent)
          << themeName(theme).toStdString() << danger;
      dialog->reject();
    }
  }
  // The theme belongs to the application and not to the fixture, so it is put back for the tests
  // that follow.
  applyTheme(*qApp, Theme::light);
}

TEST_F(ConfirmDialogTest, CoversTheWindowAndKeepsTheCardNarrowerThanIt) {
  open(newDraw());
  EXPECT_EQ(dialog->geometry(), window.geometry());
  EXPECT_EQ(dialog->card()->width(), 440);
  window.resize(400, 600);
  EXPECT_EQ(dialog->geometry(), window.geometry());
  // The window of 400 less 32 leaves 368; at 1024 there was room for the full 440.
  EXPECT_EQ(dialog->card()->maximumWidth(), 368);
}

// Where no compositor blends windows, a translucent dialog shows black: the dialog is opaque
// and paints the window under it, dimmed with black at 40 %, itself.
TEST_F(ConfirmDialogTest, DimsAPictureOfTheWindowWithoutTranslucency) {
  window.setAutoFillBackground(true);
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, QColor(200, 100, 50));
  window.setPalette(colours);
  open(newDraw());
  QApplication::processEvents();
  EXPECT_FALSE(dialog->testAttribute(Qt::WA_TranslucentBackground));
  const QImage picture = dialog->grab().toImage();
  const QColor corner = picture.pixelColor(3, 3);
  EXPECT_EQ(corner.alpha(), 255);
  // Black at 40 % leaves 60 % of the window's colour, so (200, 100, 50) comes out as (120, 60,
  // 30).
  EXPECT_EQ(corner.rgb(), blend(Qt::black, QColor(200, 100, 50), 0.4).rgb());
}

TEST_F(ConfirmDialogTest, ClosingTheWindowUnderTheDialogAnswersNothing) {
  auto* owner = new QWidget;
  owner->show();
  auto* lone = new ConfirmDialog(newDraw(), makeTranslator(Language::en), [this] { answers.push_back(true); },
                                 [this] { answers.push_back(false); }, owner);
  lone->open();
  // The dialog goes with its owner while the question is still open, without accept() or reject()
  // being called, so neither callback may run.
  delete owner;
  EXPECT_TRUE(answers.empty());
}

// The order of the members matters: the provider is built from the storage, and the confirmer gets
// pointers to the window and the provider, so those must be built earlier and destroyed later.
class DialogConfirmerTest : public ConfirmDialogTest {
protected:
  MemoryKeyValueStorage storage;
  LanguageProvider language{storage};
  DialogConfirmer confirmer{&window, &language};
};

TEST_F(DialogConfirmerTest, AnswersTheAskerOnce) {
  auto screen = std::make_unique<QObject>();
  std::vector<bool> heard;
  confirmer.ask(newDraw(), screen.get(), [&](bool yes) { heard.push_back(yes); });
  ASSERT_NE(confirmer.openDialog(), nullptr);
  QTest::keyClick(confirmer.openDialog()->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST_F(DialogConfirmerTest, AnAskerThatGoesAwayClosesItsQuestionAndHearsNothing) {
  auto screen = std::make_unique<QObject>();
  bool heard = false;
  confirmer.ask(newDraw(), screen.get(), [&](bool) { heard = true; });
  QPointer<ConfirmDialog> open = confirmer.openDialog();
  ASSERT_TRUE(open);
  screen.reset();
  EXPECT_FALSE(open && open->isVisible());
  // If the dialog is only hidden and still waits to be deleted, a late accept() must not reach the
  // callback of an asker that is gone.
  if (open) open->accept();
  // No event loop runs here, so deferred deletions are carried out by hand; otherwise the pointer
  // could still be set in the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(open);
  EXPECT_FALSE(heard);
}

TEST_F(DialogConfirmerTest, ASecondQuestionCancelsTheFirst) {
  std::vector<int> heard;
  // Each question reports its own numbers, 1 or 10 for the first and 2 or 20 for the second, so
  // the vector tells which one answered and how. {10} right after the second ask() shows that the
  // first was cancelled within that call.
  confirmer.ask(newDraw(), nullptr, [&](bool yes) { heard.push_back(yes ? 1 : 10); });
  confirmer.ask(deleteCompetition(QStringLiteral("DELETE")), nullptr, [&](bool yes) { heard.push_back(yes ? 2 : 20); });
  EXPECT_EQ(heard, std::vector<int>{10});
  ASSERT_NE(confirmer.openDialog()->wordField(), nullptr);
  QTest::keyClick(confirmer.openDialog()->wordField(), Qt::Key_Escape);
  EXPECT_EQ(heard, (std::vector<int>{10, 20}));
}

TEST_F(DialogConfirmerTest, TheTypedWordFollowsTheLanguage) {
  for (Language lang : {Language::af, Language::en}) {
    language.setLang(lang);
    // Read after setLang(), so the word is VERWYDER in the first round and DELETE in the second. A
    // word kept from the round before would leave the confirm button disabled.
    const QString word = language.t()(TextKey::deleteWord);
    bool confirmed = false;
    confirmer.ask(deleteCompetition(word), nullptr, [&](bool yes) { confirmed = yes; });
    QTest::keyClicks(confirmer.openDialog()->wordField(), word);
    QTest::keyClick(confirmer.openDialog()->wordField(), Qt::Key_Return);
    EXPECT_TRUE(confirmed) << word.toStdString();
  }
}

}  // namespace
}  // namespace kelvora
