// A sentence for the user as what happened, not as words: the name of its catalogue key and the
// values of its placeholders. The layers below the screens carry it; the screens put it into the
// interface language.
#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace kelvora {

struct UserText {
  QString key;  // a catalogue key's name, e.g. "databaseDamaged"
  std::vector<std::pair<std::string, QString>> params;  // placeholder name, value

  bool operator==(const UserText&) const = default;
};

}  // namespace kelvora
