// The display card of the settings page: language, colours and whether the "How to" guides show.
#pragma once

#include "ui/widgets/card.h"

class QCheckBox;
class QLabel;

namespace kelvora {

class AppServices;
class SegmentedButtons;

class DisplaySettings : public Card {
  Q_OBJECT
public:
  explicit DisplaySettings(AppServices& services, QWidget* parent = nullptr);

  SegmentedButtons* languageButtons() const { return m_language; }
  SegmentedButtons* themeButtons() const { return m_theme; }
  QCheckBox* guidesBox() const { return m_guides; }

private:
  void retranslate();
  void showCurrent();

  AppServices& m_services;
  QLabel* m_title;
  QLabel* m_languageLabel;
  QLabel* m_themeLabel;
  QLabel* m_guidesHint;
  SegmentedButtons* m_language;
  SegmentedButtons* m_theme;
  QCheckBox* m_guides;
};

}  // namespace kelvora
