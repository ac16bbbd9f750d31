// The editor of a competition's venue, organisers and officials, used by the teams tab on the
// competition itself and by the new-competition form on the form's own values.
#pragma once

#include "core/model/competition.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class LanguageProvider;

// The three fields the editor owns; an absent field is left out of the record.
struct OfficialsFields {
  std::optional<std::string> venue;
  std::optional<std::vector<std::string>> organisers;
  std::optional<std::vector<Official>> officials;
  bool operator==(const OfficialsFields&) const = default;
};

// Works for the competition and for the new-competition form's details alike.
template <typename Holder>
OfficialsFields officialsFieldsOf(const Holder& holder) {
  return {holder.venue, holder.organisers, holder.officials};
}
template <typename Holder>
void mergeOfficialsFields(Holder& holder, const OfficialsFields& fields) {
  holder.venue = fields.venue;
  holder.organisers = fields.organisers;
  holder.officials = fields.officials;
}

// The organisers text split at the commas, each name trimmed, empty names dropped; absent when
// no name is left.
std::optional<std::vector<std::string>> splitOrganisers(const QString& text);

// "chief", "control", "zone", "computer": the roles in the order the choice offers them.
const std::vector<std::string>& officialRoles();

Official makeOfficial(std::string role, std::string name = {});

// The role of an official added to the list: chief for the first, zone for every later one.
std::string roleOfNewOfficial(const std::optional<std::vector<Official>>& officials);

// The venue is stored trimmed as it is typed; the organisers when the field is left or on
// Enter; officials at every change. Enter in any of its fields submits no surrounding form.
class OfficialsEditor : public QWidget {
  Q_OBJECT
public:
  OfficialsEditor(const LanguageProvider* language, QWidget* parent = nullptr);

  OfficialsFields fields() const { return m_fields; }
  // The stored fields, changed elsewhere or reloaded; a text being typed stays when its stored
  // value did not change.
  void setFields(const OfficialsFields& fields);

  QLineEdit* venueField() const { return m_venue; }
  QLineEdit* organisersField() const { return m_organisers; }
  QPushButton* addButton() const { return m_add; }
  // The widgets of one official's row: role choice, name field and delete link.
  QComboBox* roleChoice(int row) const;
  QLineEdit* nameField(int row) const;
  QPushButton* deleteButton(int row) const;

Q_SIGNALS:
  // The editor's fields after a change; the holder merges all three into its own.
  void edited(const kelvora::OfficialsFields& fields);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Row {
    QComboBox* role;
    QLineEdit* name;
    QPushButton* remove;
  };
  void commitOrganisers();
  void addOfficial();
  void removeOfficial(int row);
  void rebuildRows();
  void refreshRows();
  void retranslate();
  void change(OfficialsFields next);

  QPointer<const LanguageProvider> m_language;
  OfficialsFields m_fields;
  QLabel* m_venueLabel;
  QLineEdit* m_venue;
  QLabel* m_organisersLabel;
  QLineEdit* m_organisers;
  QLabel* m_officialsLabel;
  QGridLayout* m_rowsLayout;
  std::vector<Row> m_rows;
  QPushButton* m_add;
};

}  // namespace kelvora
