// One step of a database schema, applied once per database file in version order.
#pragma once

#include <QList>
#include <QString>

namespace kelvora {

struct Migration {
  int version = 0;  // from 1
  QString description;
  QString sql;  // one or more statements
};

using MigrationList = QList<Migration>;

}  // namespace kelvora
