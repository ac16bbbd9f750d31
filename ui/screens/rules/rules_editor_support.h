// Small pieces the rules editor's card files share: enumeration names, choices and raw-field care.
#pragma once

#include "core/model/rule_set.h"
#include "ui/texts/translate.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"

#include <QStringList>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {
namespace rules_editor {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// An edited field wins over a stored value it could not read and over a remembered absence.
inline void forget(RawFields& raw, const char* key) {
  if (raw.lossy.is_object()) raw.lossy.erase(key);  // null when nothing was lossy
  std::erase(raw.missing, key);
}

template <class E, std::size_t N>
QString nameOf(const std::string_view (&names)[N], E value) {
  return qs(names[static_cast<std::size_t>(value)]);
}

template <class E, std::size_t N>
E valueOf(const std::string_view (&names)[N], const QString& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (qs(names[i]) == name) return static_cast<E>(i);
  return static_cast<E>(0);
}

// A choice over an enumeration, each value with its text.
struct Choice {
  ValueCombo* combo;
  std::vector<std::pair<QString, TextKey>> options;
  void fill(const Translate& t, const QString& current, std::size_t count) const {
    QList<std::pair<QString, QString>> shown;
    for (std::size_t i = 0; i < count && i < options.size(); ++i)
      shown.append({options[i].first, t(options[i].second)});
    combo->setOptions(shown);
    combo->setCurrentValue(current);
  }
};

inline QStringList namesOf(const auto& values, const auto& names) {
  QStringList out;
  for (auto v : values) out << nameOf(names, v);
  return out;
}

template <class E, std::size_t N>
std::vector<E> valuesOf(const std::string_view (&names)[N], const QStringList& list) {
  std::vector<E> out;
  for (const QString& name : list) out.push_back(valueOf<E>(names, name));
  return out;
}

inline NumberInput* numberField(bool integer, bool showZero) {
  auto* input = new NumberInput;
  input->setInteger(integer);
  input->setShowZero(showZero);
  input->setMaximumWidth(160);
  return input;
}

}  // namespace rules_editor

}  // namespace kelvora
