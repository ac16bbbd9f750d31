// The build step that turns the text files into code refuses faulty files with a clear message.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Runs the Python generator as a separate process on a catalogue and a topics file written for
// each case, then checks its exit code, its error output and whether text_key.h was made. Each
// faulty case breaks one of the two files and keeps the other valid, so the message can only come
// from that fault. An empty message marks the case that must succeed.
const char* const kGoodTopics =
    R"([{"id": "start", "title": {"af": "Teken in", "en": "Log in"}, "intro": {"af": "a", "en": "a"},)"
    R"( "steps": [{"af": "s", "en": "s"}], "tips": [{"af": "t", "en": "t"}]}])";

struct GeneratorCase {
  const char* name;
  const char* catalogue;
  const char* topics;
  const char* message;  // part of the error; empty when the files are good
};

// GoogleTest finds this by argument type when it prints a parameter. Without it a failure would
// show the struct as raw bytes.
void PrintTo(const GeneratorCase& c, std::ostream* out) {
  *out << c.name;
}

class TextGenerator : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(TextGenerator, AcceptsGoodFilesAndNamesTheFault) {
  const GeneratorCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // An ASSERT in here leaves only the lambda, not the test. The file is closed when the lambda
  // ends, so its text is on disk before the generator starts.
  const auto write = [&](const QString& name, const char* text) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(QStringLiteral("catalogue.tsv"), c.catalogue);
  write(QStringLiteral("topics.json"), c.topics);

  QProcess generator;
  generator.start(QStringLiteral("python3"),
                  {QStringLiteral(KELVORA_FIXTURES_DIR "/../../scripts/generate_texts.py"),
                   QStringLiteral("--catalogue"), dir.filePath(QStringLiteral("catalogue.tsv")),
                   QStringLiteral("--help-topics"), dir.filePath(QStringLiteral("topics.json")),
                   QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))});
  // Also false when python3 cannot be started, so a missing interpreter fails here and not in the
  // checks below.
  ASSERT_TRUE(generator.waitForFinished(30000));
  const QString errors = QString::fromUtf8(generator.readAllStandardError());
  const bool good = *c.message == '\0';
  EXPECT_EQ(generator.exitCode() == 0, good) << errors.toStdString();
  // Every string contains the empty one, so this says nothing in the good case. There the exit
  // code and the output file decide.
  EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << errors.toStdString();
  // A refused input must not leave a header behind that a build could pick up.
  EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("out/text_key.h"))), good);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextGenerator,
    ::testing::Values(
        GeneratorCase{"good", "# comment\n\ndelete\tVerwyder\tDelete\nbyUser\tdeur {name}\tby {name}\n",
                      kGoodTopics, ""},
        GeneratorCase{"duplicateKey", "name\tNaam\tName\nname\tNaam\tName\n", kGoodTopics,
                      "already stands on line 1"},
        GeneratorCase{"placeholdersDiffer", "byUser\tdeur {naam}\tby {name}\n", kGoodTopics,
                      "placeholders differ"},
        GeneratorCase{"emptyText", "name\t \tName\n", kGoodTopics, "both texts must be non-empty"},
        GeneratorCase{"missingColumn", "name\tNaam\n", kGoodTopics, "separated by tabs"},
        GeneratorCase{"badKey", "new-key\tNuut\tNew\n", kGoodTopics, "not a valid key"},
        GeneratorCase{"badEscape", "name\tNa\\tam\tName\n", kGoodTopics, "may follow a backslash"},
        GeneratorCase{"topicsNotJson", "name\tNaam\tName\n", "[{", "not valid JSON"},
        GeneratorCase{"topicWithoutTips", "name\tNaam\tName\n",
                      R"([{"id": "start", "title": {"af": "a", "en": "a"}, "intro": {"af": "a", "en": "a"},)"
                      R"( "steps": [{"af": "s", "en": "s"}], "tips": []}])",
                      "tips must be a non-empty list"},
        GeneratorCase{"topicMissingLanguage", "name\tNaam\tName\n",
                      R"([{"id": "start", "title": {"en": "a"}, "intro": {"af": "a", "en": "a"},)"
                      R"( "steps": [{"af": "s", "en": "s"}], "tips": [{"af": "t", "en": "t"}]}])",
                      "exactly 'af' and 'en'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvora
