// The pieces the stand-alone pages share: a scrolling column under a heading toolbar, card titles,
// small hints and a label-over-control form of at most 480 px.
#pragma once

#include "ui/widgets/labels.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kelvora {

class Card;

struct ScreenPage {
  QScrollArea* scroll = nullptr;
  QWidget* toolbar = nullptr;
  QHBoxLayout* toolbarRow = nullptr;  // the heading, then a stretch: add what goes on the right
  QLabel* heading = nullptr;
  QVBoxLayout* column = nullptr;  // what scrolls, 14 px between its parts
};

// Lays the page out in `screen`, which must have no layout yet.
ScreenPage makeScreenPage(QWidget* screen);

// A card title, bold and large.
QLabel* addCardTitle(Card* card);
// A label over its control, in a column of at most 480 px; gives the label. The label is the buddy
// of the control, or of `field` inside it; only a buddy beside its label is named by it, so such a
// field needs its accessible name set too.
QLabel* addSetting(QVBoxLayout* form, QWidget* control, QWidget* field = nullptr);
// A column of at most 480 px inside the card, for its settings.
QVBoxLayout* addForm(Card* card);

}  // namespace kelvora
