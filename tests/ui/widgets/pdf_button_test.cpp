// The PDF button driven with real mouse clicks over a fake host: saved, cancelled and failed
// attempts, the busy state while a report builds on its worker, and a real report written through it.
#include "data/host/key_value_storage.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/reports.h"
#include "ui/texts/language.h"
#include "ui/widgets/pdf_button.h"

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kelvora {
namespace {

// Also remembers what the save dialog was offered.
class SaveDialogHost : public test::FakeHost {
public:
  void fileSaveDialog(const QString& defaultPath, const FileFilter& filter,
                      HostCallback<std::optional<QString>> done) override {
    offeredName = defaultPath;
    offeredFilter = filter;
    // The fake still gives the answer; this class just notes the two arguments first, while the
    // callback is passed on untouched.
    FakeHost::fileSaveDialog(defaultPath, filter, std::move(done));
  }
  QString offeredName;
  FileFilter offeredFilter;
};

// The path the dialog answers, chosen independently of the offered name, so a test can tell which
// of the two was written to.
const QString kSavedPath = QStringLiteral("/home/official/Reports/Vaal Dam 2026 - Team results.pdf");

class PdfButtonTest : public ::testing::Test {
protected:
  PdfButtonTest() : language(storage) {
    language.setLang(Language::en);
    host.dialogAnswer = kSavedPath;
    button.setLabel(QStringLiteral("Team results"));
    button.setTitle(QStringLiteral("Vaal Dam 2026 - Team results"));
    button.setMake([this](const ReportExports& given, const QDateTime&) {
      ++makes;
      // Compares addresses: the button must pass on the very object its provider returned. A copy
      // would throw, and the attempt would end with an error in place of a file.
      if (&given != &exports) throw std::runtime_error("not the export object it was given");
      return QByteArray("%PDF-1.4 report");
    });
    button.show();
  }

  // Clicks the button as a user would and waits until the attempt has ended.
  void clickAndWait() {
    // Set up before the click, so that an attempt that ends during the click is counted too.
    // wait() reacts to later signals alone, which is why the list is looked at first.
    QSignalSpy ended(&button, &PdfButton::finished);
    QTest::mouseClick(button.button(), Qt::LeftButton);
    if (ended.isEmpty()) {
      ASSERT_TRUE(ended.wait(20000)) << "the attempt did not end";
    }
  }

  // Ready for a new click, showing neither link nor error.
  void expectIdleAndClean() const {
    EXPECT_FALSE(button.isBusy());
    EXPECT_TRUE(button.button()->isEnabled());
    EXPECT_EQ(button.button()->text(), QStringLiteral("PDF: Team results"));
    // isHidden() asks whether the widget itself was hidden, without depending on whether its
    // window is on the screen.
    EXPECT_TRUE(button.showInFolderButton()->isHidden());
    EXPECT_TRUE(button.errorLabel()->isHidden());
  }

  MemoryKeyValueStorage storage;
  LanguageProvider language;
  SaveDialogHost host;
  ReportExports exports;
  // Atomic because the report is made on a worker thread while the test reads the count on its
  // own.
  std::atomic<int> makes = 0;
  test::ManualClock clock;
  // Declared last and so destroyed first, while the host, exports, clock and language it was given
  // still exist. The lambda names its return type because it would otherwise return a copy of the
  // exports.
  PdfButton button{[this]() -> const ReportExports& { return exports; }, FileHelpers(&host), clock,
                   &language};
};

TEST_F(PdfButtonTest, SavesUnderTheCleanedTitleAndShowsTheFileInItsFolder) {
  button.setTitle(QStringLiteral("  Vaal Dam 2026 / Day 1:  \"Team\"\tresults?  "));
  clickAndWait();

  // The characters / : " ? cannot stand in a file name and are dropped. The tab and the runs of
  // blanks shrink to single blanks, the outer blanks go, and ".pdf" is added.
  EXPECT_EQ(host.offeredName, QStringLiteral("Vaal Dam 2026 Day 1 Team results.pdf"));
  EXPECT_EQ(host.offeredFilter.name, QStringLiteral("PDF"));
  EXPECT_EQ(host.offeredFilter.extensions, QStringList{QStringLiteral("pdf")});
  // The file is written to the path the dialog answered, not to the offered name.
  EXPECT_EQ(host.files.value(kSavedPath), QByteArray("%PDF-1.4 report"));
  EXPECT_EQ(button.savedPath(), kSavedPath);
  EXPECT_FALSE(button.isBusy());
  EXPECT_EQ(button.button()->text(), QStringLiteral("PDF: Team results"));
  // Must hold before the click below, which would have no effect on a hidden button.
  ASSERT_FALSE(button.showInFolderButton()->isHidden());
  EXPECT_EQ(button.showInFolderButton()->text(), QStringLiteral("Show in folder"));
  EXPECT_TRUE(button.errorLabel()->isHidden());

  QTest::mouseClick(button.showInFolderButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host.revealedPaths.isEmpty(); }, 5000));
  EXPECT_EQ(host.revealedPaths, QStringList{kSavedPath});
  EXPECT_TRUE(button.errorLabel()->isHidden());
}

TEST_F(PdfButtonTest, TitlesWithNothingLeftSaveAsKelvora) {
  // Both an empty title and one made up of forbidden characters and blanks leave no name, so a
  // fixed one takes over.
  for (const QString& title : {QString(), QStringLiteral(" <>:|?* \\/ ")}) {
    button.setTitle(title);
    clickAndWait();
    EXPECT_EQ(host.offeredName, QStringLiteral("kelvora.pdf")) << title.toStdString();
  }
}

TEST_F(PdfButtonTest, ACancelledSaveShowsNothingAndANewClickClearsTheLastOutcome) {
  // A successful save first, so that there is a link and a path for the next attempt to clear.
  clickAndWait();
  ASSERT_FALSE(button.showInFolderButton()->isHidden());

  host.dialogAnswer = std::nullopt;
  clickAndWait();
  expectIdleAndClean();
  EXPECT_EQ(button.savedPath(), std::nullopt);
  EXPECT_EQ(button.errorText(), std::nullopt);
  // The one write belongs to the first attempt; the cancelled one does not reach the file.
  EXPECT_EQ(host.calls.count(QStringLiteral("fileWrite")), 1);
  // The cancelled attempt counts as well, because the report is built before the user is asked
  // where to save it.
  EXPECT_EQ(makes, 2);

  // A save that names no path (the file went elsewhere) leaves nothing to show either.
  host.dialogAnswer = QString();
  // An empty path is an answer, unlike nullopt, but it names no file that the link could show.
  clickAndWait();
  expectIdleAndClean();
}

// Each failure shows its message beside the button, which stays usable for the next attempt.
TEST_F(PdfButtonTest, AFailureShowsItsMessageAndTheButtonWorksAgain) {
  const PdfButton::Make working = [](const ReportExports&, const QDateTime&) { return QByteArray("%PDF-1.4 report"); };
  struct Case {
    const char* name;
    PdfButton::Make make;
    const char* failingOperation;
    // The bare reason, without the sentence the label puts around it.
    QString message;
  };
  // The reason is the exception's own text where it has one. An exception without text gives its
  // type's name, and so does a thrown value that is no exception, here "int". An empty make fails
  // with the error of calling an empty std::function.
  const Case cases[] = {
      {"make fails",
       [](const ReportExports&, const QDateTime&) -> QByteArray { throw std::runtime_error("No draw has been made"); }, "",
       QStringLiteral("No draw has been made")},
      {"make fails without a message", [](const ReportExports&, const QDateTime&) -> QByteArray { throw std::runtime_error(""); },
       "", QStringLiteral("std::runtime_error")},
      {"make throws something that is no exception", [](const ReportExports&, const QDateTime&) -> QByteArray { throw 42; }, "",
       QStringLiteral("int")},
      {"no make given", {}, "", QStringLiteral("bad_function_call")},
      {"the save dialog fails", working, "fileSaveDialog", QStringLiteral("fileSaveDialog failed")},
      {"writing fails", working, "fileWrite", QStringLiteral("fileWrite failed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button.setMake(c.make);
    host.failing = {QString::fromUtf8(c.failingOperation)};
    clickAndWait();
    EXPECT_FALSE(button.isBusy());
    EXPECT_TRUE(button.button()->isEnabled());
    EXPECT_EQ(button.button()->text(), QStringLiteral("PDF: Team results"));
    EXPECT_TRUE(button.showInFolderButton()->isHidden());
    ASSERT_FALSE(button.errorLabel()->isHidden());
    // The label shows the full sentence with the reason in brackets, while errorText() gives the
    // reason alone.
    EXPECT_EQ(button.errorLabel()->text(),
              QStringLiteral("Could not make or save the PDF (") + c.message + QLatin1Char(')'));
    EXPECT_EQ(button.errorText(), c.message);

    // The second half of every case: with the cause gone, the same button must save normally and
    // drop the old message.
    host.failing.clear();
    button.setMake(working);
    clickAndWait();
    EXPECT_TRUE(button.errorLabel()->isHidden());
    EXPECT_FALSE(button.showInFolderButton()->isHidden());
  }
}

TEST_F(PdfButtonTest, AFailingExportProviderShowsItsMessage) {
  // The error comes from fetching the exports. No make is set either, so the expected text also
  // shows that the provider is asked before make is called.
  PdfButton failing([]() -> const ReportExports& { throw std::runtime_error("report module missing"); },
                    FileHelpers(&host), clock, &language);
  failing.setLabel(QStringLiteral("Medals"));
  failing.show();
  QSignalSpy ended(&failing, &PdfButton::finished);
  QTest::mouseClick(failing.button(), Qt::LeftButton);
  // The attempt may end within the click itself, in which case there is nothing left to wait for.
  ASSERT_TRUE(!ended.isEmpty() || ended.wait(5000));
  EXPECT_EQ(failing.errorLabel()->text(),
            QStringLiteral("Could not make or save the PDF (report module missing)"));
  EXPECT_FALSE(failing.errorLabel()->isHidden());
  EXPECT_TRUE(failing.button()->isEnabled());
}

TEST_F(PdfButtonTest, AFailedRevealIsNotReported) {
  clickAndWait();
  host.failing = {QStringLiteral("fileReveal")};
  QTest::mouseClick(button.showInFolderButton(), Qt::LeftButton);
  // Waits until the host has been asked; the round of events after it gives the failed answer time
  // to reach the button before the checks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.contains(QStringLiteral("fileReveal")); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(button.errorLabel()->isHidden());
  EXPECT_FALSE(button.showInFolderButton()->isHidden());
}

// The window keeps answering while a report builds: "Working…", disabled, and no second build.
TEST_F(PdfButtonTest, WorkingAndDisabledWhileTheReportBuilds) {
  // An earlier failure goes the moment the new attempt starts.
  button.setMake([](const ReportExports&, const QDateTime&) -> QByteArray { throw std::runtime_error("first try failed"); });
  clickAndWait();
  ASSERT_FALSE(button.errorLabel()->isHidden());

  // The first semaphore tells the test that the build is running, the second holds the build
  // there. The busy state can so be examined without depending on time.
  QSemaphore started;
  QSemaphore release;
  Qt::HANDLE makeThread = nullptr;
  button.setMake([&](const ReportExports&, const QDateTime&) {
    // Written before started is released and read after it has been acquired, so the two threads
    // do not touch the variable at the same moment.
    makeThread = QThread::currentThreadId();
    started.release();
    release.acquire();
    return QByteArray("%PDF-1.4 report");
  });
  QSignalSpy ended(&button, &PdfButton::finished);
  QTest::mouseClick(button.button(), Qt::LeftButton);
  // This wait blocks the window's thread without handling events, so the build has to start from
  // the click alone.
  ASSERT_TRUE(started.tryAcquire(1, 5000));

  EXPECT_TRUE(button.isBusy());
  EXPECT_FALSE(button.button()->isEnabled());
  EXPECT_EQ(button.button()->text(), QStringLiteral("Working\u2026"));
  EXPECT_TRUE(button.errorLabel()->isHidden());
  EXPECT_TRUE(button.showInFolderButton()->isHidden());
  // Switching while busy must change the busy text at once, not just the texts shown after the
  // end.
  language.setLang(Language::af);
  EXPECT_EQ(button.button()->text(), QStringLiteral("Besig\u2026"));

  bool timerRan = false;
  // A timer can fire only if the event loop runs, so this fails when the build holds up the
  // window's thread.
  QTimer::singleShot(0, [&] { timerRan = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 2000)) << "the event loop was blocked";
  // A click on the disabled button. Its lack of effect shows further down, where one end and one
  // save dialog are counted.
  QTest::mouseClick(button.button(), Qt::LeftButton);
  // The worker is still held at this point, so its thread cannot have ended and given its id to
  // another.
  EXPECT_NE(makeThread, QThread::currentThreadId());

  release.release();
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(button.isBusy());
  EXPECT_TRUE(button.button()->isEnabled());
  EXPECT_EQ(button.button()->text(), QStringLiteral("PDF: Team results"));
  EXPECT_EQ(button.showInFolderButton()->text(), QStringLiteral("Wys in vouer"));
  EXPECT_EQ(host.calls.count(QStringLiteral("fileSaveDialog")), 1);
}

// Leaving the screen while a report builds: the result is dropped, nothing is saved.
TEST_F(PdfButtonTest, AButtonClosedWhileBuildingSavesNothing) {
  // Both are used by the build after the button is gone, so they are declared before it and must
  // last until the worker has finished.
  QSemaphore started;
  QSemaphore release;
  auto closing = std::make_unique<PdfButton>([this]() -> const ReportExports& { return exports; },
                                              FileHelpers(&host), clock, &language);
  closing->setMake([&](const ReportExports&, const QDateTime&) {
    started.release();
    release.acquire();
    return QByteArray("%PDF-1.4 report");
  });
  closing->show();
  QTest::mouseClick(closing->button(), Qt::LeftButton);
  ASSERT_TRUE(started.tryAcquire(1, 5000));
  // The build is still held here and is let go on the next line. Destroying the button must
  // therefore not wait for the worker, or the test would hang.
  closing.reset();
  release.release();
  // First the worker runs to its end, then the event loop gets a moment. A result still on its way
  // to the button would arrive then and reach the host.
  QThreadPool::globalInstance()->waitForDone(5000);
  QTest::qWait(50);
  // No host call at all, so not even the save dialog has opened.
  EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u',').toStdString();
}

TEST_F(PdfButtonTest, LinkTextFollowsTheLanguage) {
  clickAndWait();
  // The link is already on show; its text has to change without a new click.
  language.setLang(Language::af);
  EXPECT_EQ(button.showInFolderButton()->text(), QStringLiteral("Wys in vouer"));
  language.setLang(Language::en);
  EXPECT_EQ(button.showInFolderButton()->text(), QStringLiteral("Show in folder"));
}

// The button in each of its states and both languages, as a user sees it: the whole text of the
// button and the link fits. KELVORA_WRITE_PICTURES names a folder to keep the pictures in.
TEST_F(PdfButtonTest, EveryStateFitsItsTexts) {
  const QString folder = qEnvironmentVariable("KELVORA_WRITE_PICTURES");
  QSemaphore release;
  // Takes one picture and checks the widths. The ASSERT in it ends the lambda alone, so the
  // remaining states are still examined.
  const auto picture = [&](const QString& name) {
    // Fits the widget to its present texts, as the size of the previous state could hide a text
    // that is too long or cut a short one.
    button.adjustSize();
    const QPixmap pixmap = button.grab();
    ASSERT_FALSE(pixmap.isNull());
    for (QWidget* part : {static_cast<QWidget*>(button.button()), static_cast<QWidget*>(button.showInFolderButton())}) {
      // The link is hidden except after a save, and a hidden button's width says nothing.
      if (part->isHidden()) continue;
      const auto* shown = static_cast<QPushButton*>(part);
      EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance(shown->text())) << name.toStdString();
    }
    if (!folder.isEmpty()) pixmap.save(folder + u'/' + name + QStringLiteral(".png"));
  };
  // Two languages, two looks and three states give twelve pictures, with the language code, look
  // and state in each name.
  for (const Language lang : {Language::en, Language::af}) {
    language.setLang(lang);
    const QString code = languageCode(lang);
    button.setLabel(lang == Language::en ? QStringLiteral("Record catch certification")
                                         : QStringLiteral("Rekordvangs-sertifisering"));
    for (const bool secondary : {true, false}) {
      button.setSecondary(secondary);
      const QString look = secondary ? QStringLiteral("secondary") : QStringLiteral("primary");
      // Both settings are left over from the turn before, whose last make waits on the semaphore
      // and whose host refuses to write, so they are put back first.
      button.setMake([](const ReportExports&, const QDateTime&) { return QByteArray("%PDF-1.4 report"); });
      host.failing.clear();
      clickAndWait();
      picture(code + QStringLiteral("-") + look + QStringLiteral("-saved"));

      host.failing = {QStringLiteral("fileWrite")};
      clickAndWait();
      picture(code + QStringLiteral("-") + look + QStringLiteral("-failed"));

      button.setMake([&](const ReportExports&, const QDateTime&) {
        release.acquire();
        return QByteArray("%PDF-1.4 report");
      });
      QSignalSpy ended(&button, &PdfButton::finished);
      QTest::mouseClick(button.button(), Qt::LeftButton);
      // Taken right after the click, without waiting for the worker, because the button turns busy
      // within the click.
      picture(code + QStringLiteral("-") + look + QStringLiteral("-working"));
      release.release();
      // The attempt must end before the next turn sets another make, and before the semaphore it
      // waits on goes out of scope. Writing still fails here, but a failed attempt reports its end
      // too.
      ASSERT_TRUE(ended.wait(20000));
    }
  }
}

// A real report painted on the worker thread comes out as a readable PDF, printed at the time
// of the click.
TEST_F(PdfButtonTest, BuildsARealReportOffTheWindowThread) {
  // Atomic because the worker writes it and the test reads it.
  std::atomic<bool> offThread = false;
  const Qt::HANDLE windowThread = QThread::currentThreadId();
  button.setMake([&offThread, windowThread](const ReportExports&, const QDateTime& printedAt) {
    offThread = QThread::currentThreadId() != windowThread;
    const ReportTranslate t = reportTranslate(Translate(Language::en));
    ReportDocument doc(test::sampleHeading(), t, printedAt);
    doc.header(t("teamResults", {}));
    std::vector<TableRow> rows;
    // Sixty rows are more than one page holds, which the check for a second page needs. The
    // accented letter shows that text beyond ASCII survives in the PDF.
    for (int i = 1; i <= 60; ++i) rows.push_back({QString::number(i), QStringLiteral("Team %1 Ê").arg(i)});
    doc.table({t("position", {}), t("team", {})}, rows);
    return doc.finish();
  });
  // 3 hours and 7 minutes, or 187 minutes, given as 11,220,000 milliseconds. A button that kept
  // the time of its creation would print another time than the one expected.
  clock.advance((3 * 60 + 7) * 60 * 1000);  // the click comes a while after the button was made
  const QString clickedAt = footerTimestamp(clock.localNow());
  clickAndWait();
  ASSERT_EQ(button.errorText(), std::nullopt);
  EXPECT_TRUE(offThread);
  const QByteArray pdf = host.files.value(kSavedPath);
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  // Reads the text back out of the finished PDF with pdftotext, so the checks below see what a
  // reader of the file would.
  const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {}, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Team results"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Team 60 Ê"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of"))) << text.toStdString();
  EXPECT_TRUE(text.contains(clickedAt)) << clickedAt.toStdString();
}

}  // namespace
}  // namespace kelvora
