#include "ui/screens/common/screen_page.h"

#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int kFormWidth = 480;

}  // namespace

ScreenPage makeScreenPage(QWidget* screen) {
  ScreenPage page;
  auto* outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  page.scroll = new QScrollArea(screen);
  page.scroll->setWidgetResizable(true);
  page.scroll->setFrameShape(QFrame::NoFrame);
  forgetStylesWithViewports(*page.scroll);
  auto* inner = new QWidget;
  page.column = new QVBoxLayout(inner);
  // The main area's padding: 16 px at the top, 24 at the sides, 48 at the bottom.
  page.column->setContentsMargins(24, 16, 24, 48);
  page.column->setSpacing(14);
  page.toolbar = new QWidget(inner);
  page.toolbarRow = new QHBoxLayout(page.toolbar);
  page.toolbarRow->setContentsMargins(0, 0, 0, 2);
  page.toolbarRow->setSpacing(12);
  page.heading = new QLabel(page.toolbar);
  page.heading->setTextFormat(Qt::PlainText);
  setLook(page.heading, TextLook::heading);
  page.toolbarRow->addWidget(page.heading);
  page.toolbarRow->addStretch(1);
  page.column->addWidget(page.toolbar);
  page.scroll->setWidget(inner);
  outer->addWidget(page.scroll);
  return page;
}

QLabel* addCardTitle(Card* card) {
  auto* title = new QLabel(card);
  title->setTextFormat(Qt::PlainText);
  setLook(title, TextLook::heading);
  card->body()->addWidget(title);
  return title;
}

QVBoxLayout* addForm(Card* card) {
  auto* form = new QWidget(card);
  form->setMaximumWidth(kFormWidth);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // Up to 480 px at the left; what is left over goes to the space beside it.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(form, 1000);
  row->addStretch(1);
  card->body()->addLayout(row);
  return layout;
}

QLabel* addSetting(QVBoxLayout* form, QWidget* control, QWidget* field) {
  auto* setting = new QWidget;
  auto* layout = new QVBoxLayout(setting);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* label = new QLabel(setting);
  label->setBuddy(field ? field : control);
  layout->addWidget(label);
  // A control that does not grow stays at the left rather than in the middle.
  const bool grows = control->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
  layout->addWidget(control, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
  form->addWidget(setting);
  return label;
}

}  // namespace kelvora
