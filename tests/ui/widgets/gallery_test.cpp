// Every shared widget on three pages at 1024 by 700 and 1280 by 800, in both themes and both
// languages, written as pictures to the build folder (gallery/) to be looked at: texts must fit,
// nothing may overlap, and the dark pictures may hold none of the light theme's surfaces.
#include "data/host/file_helpers.h"
#include "data/host/key_value_storage.h"
#include "ui/reports/reports.h"
#include "ui/texts/guide_settings.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/officials_editor.h"
#include "ui/widgets/pdf_button.h"
#include "ui/widgets/row_meaning.h"
#include "ui/widgets/theme.h"
#include "support/manual_clock.h"
#include "support/ui/screen_pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kelvora {
namespace {

// The smallest window and the usual one.
const QSize kWindows[] = {{1024, 700}, {1280, 800}};

QLabel* label(const QString& text, QWidget* parent = nullptr) {
  auto* shown = new QLabel(text, parent);
  // By default a QLabel guesses whether a text is markup; as plain text, signs such as < and & are
  // shown as they stand.
  shown->setTextFormat(Qt::PlainText);
  return shown;
}

QPushButton* button(const QString& text, const char* variant, bool active = false) {
  auto* made = new QPushButton(text);
  // An empty variant leaves the property unset instead of setting it to an empty string, and
  // active is likewise set only when true. Both are in place before the button is first shown, so
  // styling that goes by them finds them. The button has no parent yet; the layout it is added to
  // gives it one.
  if (*variant) made->setProperty("variant", QString::fromLatin1(variant));
  if (active) made->setProperty("active", true);
  return made;
}

// A page with the main area's margins; its widgets go into the layout given back.
QVBoxLayout* pageLayout(QWidget* page) {
  // Built on the page, the layout makes each widget added to it a child of the page, which then
  // deletes them all.
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(24, 16, 24, 16);
  outer->setSpacing(14);
  return outer;
}

// One row of a label over its control, as forms lay them out.
void field(QVBoxLayout* form, const QString& text, QWidget* control) {
  form->addWidget(label(text));
  form->addWidget(control);
}

// Builds the pages, then shows, checks and pictures them. A page takes its texts from the provider
// while it is being built, so the theme and the language must be set before a page function is
// called. Each page function returns a page without a parent, owned by the test, and look() works
// on it while it is alive.
class GalleryTest : public ::testing::Test {
protected:
  GalleryTest() : language(storage), guides(storage) {
    installInterFont(*qApp);
    // The stored value makes the draw guide appear open on the guide page; the teams guide has no
    // entry and appears folded.
    storage.setItem(QStringLiteral("kelvora.howto.draw"), QStringLiteral("open"));
  }
  // The theme is set on the application, so it is put back here, where it also happens when a test
  // stops early.
  ~GalleryTest() override { applyTheme(*qApp, Theme::light); }

  // Buttons, segmented choice, form fields, officials, warning, folds and the PDF button.
  std::unique_ptr<QWidget> controlsPage() {
    const Translate t = language.t();
    auto page = std::make_unique<QWidget>();
    QVBoxLayout* outer = pageLayout(page.get());

    QWidget* toolbar = makeToolbar();
    for (QWidget* control :
         {button(t(TextKey::create), ""), button(t(TextKey::cancel), "secondary"),
          button(t(TextKey::delete_), "danger"), button(t(TextKey::edit), "link"),
          button(t(TextKey::delete_), "linkDanger"), button(t(TextKey::ruleSets), "nav", true),
          button(t(TextKey::settings), "nav")}) {
      toolbar->layout()->addWidget(control);
    }
    auto* disabled = button(t(TextKey::publish), "");
    disabled->setEnabled(false);
    toolbar->layout()->addWidget(disabled);
    auto* segmented = new SegmentedButtons;
    segmented->setOptions({{QStringLiteral("light"), t(TextKey::themeLight)},
                           {QStringLiteral("dark"), t(TextKey::themeDark)}});
    // Fixed to the second option in both themes, so this choice does not follow the theme the
    // picture is taken in.
    segmented->setCurrentValue(QStringLiteral("dark"));
    toolbar->layout()->addWidget(segmented);
    outer->addWidget(toolbar);

    auto* columns = new QWidget;
    auto* grid = new CardColumnsLayout(CardColumnsLayout::kNarrow + 100, columns);

    auto* form = new Card;
    form->body()->setSpacing(4);
    auto* weight = new NumberInput;
    weight->setValue(12.5);
    field(form->body(), t(TextKey::weight), weight);
    // Kept in a member because look() has to type into this field once the page is shown.
    m_invalid = new NumberInput;
    m_invalid->setInteger(true);
    field(form->body(), t(TextKey::fish), m_invalid);
    auto* optional = new OptionalNumberInput;
    field(form->body(), t(TextKey::bagLimit), optional);
    auto* birth = new DateField(clock);
    field(form->body(), t(TextKey::birthDate), birth);
    auto* suggest = new SuggestField;
    suggest->setText(QStringLiteral("Gauteng"));
    suggest->setSuggestions({QStringLiteral("Gauteng"), QStringLiteral("Noord-Kaap")});
    field(form->body(), t(TextKey::province), suggest);
    auto* sex = new ValueCombo;
    sex->setOptions({{QStringLiteral("M"), t(TextKey::sexM)}, {QStringLiteral("F"), t(TextKey::sexF)}});
    // X is neither of the two options, so the picture shows the box given a value it does not
    // offer.
    sex->setCurrentValue(QStringLiteral("X"));
    field(form->body(), t(TextKey::sex), sex);
    grid->addWidget(form);

    auto* officials = new Card;
    auto* editor = new OfficialsEditor(&language);
    editor->setFields({.venue = "Vaaldam, Deneysville",
                       .organisers = std::vector<std::string>{"Jan Smit", "Anna de Wet"},
                       .officials = std::vector<Official>{makeOfficial("chief", "Koos Botha"),
                                                          makeOfficial("computer", "Sarel Nel")}});
    officials->body()->addWidget(editor);
    // The stretch takes up the spare height, so the editor stays at the top of its card.
    officials->body()->addStretch(1);
    grid->addWidget(officials);

    auto* rest = new Card;
    rest->body()->addWidget(new WarningBlock(t(TextKey::rulesHaveIssues, {{"count", 2}})));
    // The button gets a function instead of the exports themselves. The function returns a
    // reference to a member of the fixture, which outlives the page.
    auto* pdf = new PdfButton([this]() -> const ReportExports& { return m_exports; }, FileHelpers(nullptr),
                              clock, &language);
    pdf->setLabel(t(TextKey::teamResults));
    rest->body()->addWidget(pdf);
    auto* failing = new PdfButton(
        []() -> const ReportExports& { throw std::runtime_error("Could not write Uitslae.pdf"); },
        FileHelpers(nullptr), clock, &language);
    failing->setLabel(t(TextKey::allResults));
    failing->setSecondary(false);
    // Building at once calls the function that throws, so the page is pictured after a failed
    // attempt. The exception must be dealt with inside the button, or it would end the test here.
    failing->build();
    rest->body()->addWidget(failing);
    rest->body()->addStretch(1);
    grid->addWidget(rest);
    outer->addWidget(columns);
    outer->addStretch(1);
    return page;
  }

  // The guide box open and folded, and fold sections in a card.
  std::unique_ptr<QWidget> guidePage() {
    const Translate t = language.t();
    auto page = std::make_unique<QWidget>();
    QVBoxLayout* outer = pageLayout(page.get());
    outer->addWidget(new HowToBox(HelpTopicId::draw, guides, &language));
    outer->addWidget(new HowToBox(HelpTopicId::teams, guides, &language));
    auto* fold = new FoldSection;
    fold->setTitle(t(TextKey::competitionDetails));
    auto* body = label(t(TextKey::teamsHint));
    // Without wrapping, the label would ask for the width of its whole text on one line and could
    // push the page beyond the window's size, which look() checks.
    body->setWordWrap(true);
    fold->setBody(body);
    fold->setOpen(true);
    outer->addWidget(fold);
    auto* folded = new FoldSection;
    folded->setTitle(t(TextKey::medals));
    folded->setBody(label(t(TextKey::medals)));
    outer->addWidget(folded);
    outer->addStretch(1);
    return page;
  }

  // A table of marked rows, with the confirm question over it.
  std::unique_ptr<QWidget> tablePage() {
    const Translate t = language.t();
    auto page = std::make_unique<QWidget>();
    QVBoxLayout* outer = pageLayout(page.get());
    // A view does not own its model, so the fixture holds it. The next call replaces it, and by
    // then the page that showed it has gone out of scope.
    m_model = std::make_unique<QStandardItemModel>(0, 4);
    m_model->setHorizontalHeaderLabels({t(TextKey::peg), t(TextKey::angler), t(TextKey::fish), t(TextKey::weight)});
    // Each row carries one mark, and the start of a sub-zone comes twice. The filler row x@A1
    // repeats the name and catch of A1, and the reserve row has neither peg nor catch.
    const struct {
      const char* peg;
      const char* name;
      const char* fish;
      const char* weight;
      RowMarks marks;
    } rows[] = {
        {"A1", "Koos Botha", "12", "4.25", RowMark::subZoneStart},
        {"A2", "Sarel Nel", "9", "3.1", RowMark::strong},
        {"x@A1", "Koos Botha", "12", "4.25", RowMark::filler},
        {"A3", "Piet Koen", "0", "0", RowMark::disqualified},
        {"A4", "Jan Smit", "31", "7.8", RowMark::overLimit},
        {"", "Anna de Wet", "2", "0.4", RowMark::takeover},
        {"B1", "Bets Venter", "5", "1.2", RowMark::subZoneStart},
        {"", "Frik Vos", "", "", RowMark::reserve},
    };
    for (const auto& row : rows) {
      QList<QStandardItem*> items;
      for (const char* text : {row.peg, row.name, row.fish, row.weight}) {
        auto* item = new QStandardItem(QString::fromUtf8(text));
        // The marks go on each cell and not just the first, because a delegate is handed one cell
        // at a time. They are stored as a plain unsigned number, which QVariant holds without a
        // type of its own.
        item->setData(static_cast<uint>(row.marks.toInt()), kRowMarksRole);
        items.append(item);
      }
      // The model takes over the items, so they are not deleted here.
      m_model->appendRow(items);
    }
    auto* view = new QTableView;
    view->setModel(m_model.get());
    RowMeaningDelegate::install(view);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(1, 260);
    outer->addWidget(view);
    return page;
  }

  // Shows the page as a window, checks it and writes its picture.
  void look(QWidget& page, const QSize& window, const QString& name, ConfirmOptions* question = nullptr) {
    page.resize(window);
    page.show();
    QApplication::processEvents();
    // A fraction typed where whole numbers are asked: marked while it is being typed.
    if (m_invalid) QTest::keyClicks(m_invalid, QStringLiteral("2,5"));
    // A window grows beyond the size asked for when its layout needs more room, so an unchanged
    // size shows that the content fits.
    EXPECT_EQ(page.size(), window) << name.toStdString() << ": the page does not fit the window";
    QImage picture = page.grab().toImage();
    ConfirmDialog* dialog = nullptr;
    if (question) {
      dialog = new ConfirmDialog(*question, language.t(), [] {}, [] {}, &page);
      dialog->open();
      QApplication::processEvents();
      // The dialog is a window of its own and is missing from the page's picture, so it is grabbed
      // apart and drawn on top. As it covers its window in full, the top left corners coincide.
      // The painter ends with this block, before the picture is checked and saved.
      QPainter painter(&picture);
      painter.drawImage(0, 0, dialog->grab().toImage());
    }
    for (QWidget* shown : {&page, static_cast<QWidget*>(dialog)}) {
      // The dialog is null on pages without a question.
      if (shown) test::expectFittingAndApart(*shown, name);
    }
    // Light surfaces belong in the light theme, so only dark pictures are searched for them.
    if (appliedTheme() == Theme::dark) test::expectNoLightSurfaces(picture, name);
    EXPECT_TRUE(test::savePicture(picture, name));
    if (dialog) dialog->dismiss();
    // The caller soon destroys the page that owns this field, and the guide and table pages set no
    // new one. Left in place, the pointer would make the next look() type into a deleted widget.
    m_invalid = nullptr;
  }

  // Declared before the provider and the guide settings, which are both built from it.
  MemoryKeyValueStorage storage;
  LanguageProvider language;
  GuideSettings guides;
  test::ManualClock clock;
  ReportExports m_exports;
  NumberInput* m_invalid = nullptr;
  std::unique_ptr<QStandardItemModel> m_model;
};

TEST_F(GalleryTest, EveryWidgetInBothThemesAndLanguages) {
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      language.setLang(lang);
      for (const QSize& window : kWindows) {
        // Theme, language and width all go into the name. Two of each give eight rounds of three
        // pages, so 24 pictures, and none may overwrite another.
        const QString suffix = QStringLiteral("-%1-%2-%3").arg(themeName(theme), languageCode(lang)).arg(window.width());
        auto controls = controlsPage();
        look(*controls, window, QStringLiteral("controls") + suffix);
        auto guide = guidePage();
        look(*guide, window, QStringLiteral("guide") + suffix);

        auto table = tablePage();
        const Translate t = language.t();
        // The question asks for the delete word of the language just set, so the picture includes
        // the field for typing it.
        ConfirmOptions question{t(TextKey::delete_),
                                t(TextKey::confirmDelete, {{"name", QStringLiteral("Vaal Dam 2026")}}),
                                t(TextKey::delete_), t(TextKey::deleteWord), true};
        look(*table, window, QStringLiteral("table") + suffix, &question);
      }
    }
  }
}

}  // namespace
}  // namespace kelvora
