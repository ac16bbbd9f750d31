/*
 * Supplies the SQL that builds the application database, as a list of numbered steps in ascending
 * order. The second step only adds tables and an index, so it leaves the tables of the first as
 * they are.
 */
#include "data/store/migrations.h"

namespace kelvora {

MigrationList databaseMigrations() {
  // The statements are fixed byte for byte: a database that has them must never see them change.
  static const char kVersion1[] =
      "CREATE TABLE competitions (\n"
      "                id TEXT PRIMARY KEY,\n"
      "                name TEXT NOT NULL,\n"
      "                created_at TEXT NOT NULL,\n"
      "                updated_at TEXT NOT NULL,\n"
      "                rules TEXT NOT NULL,\n"
      "                data TEXT NOT NULL\n"
      "              );\n"
      "              CREATE TABLE rule_sets (\n"
      "                id TEXT PRIMARY KEY,\n"
      "                name TEXT NOT NULL,\n"
      "                updated_at TEXT NOT NULL,\n"
      "                data TEXT NOT NULL\n"
      "              );";
  // AUTOINCREMENT keeps SQLite from reusing the seq of a deleted row, so a later change always has
  // a higher number. The index serves reading one competition's changes in seq order. Only value
  // may be NULL.
  static const char kVersion2[] =
      "CREATE TABLE outbox (\n"
      "                seq INTEGER PRIMARY KEY AUTOINCREMENT,\n"
      "                competition_id TEXT NOT NULL,\n"
      "                key TEXT NOT NULL,\n"
      "                value TEXT,\n"
      "                time TEXT NOT NULL\n"
      "              );\n"
      "              CREATE INDEX outbox_competition ON outbox (competition_id, seq);\n"
      "              CREATE TABLE sync_state (\n"
      "                competition_id TEXT PRIMARY KEY,\n"
      "                rev INTEGER NOT NULL\n"
      "              );";
  // A further schema change needs its own entry with the next version, not an edit to these texts.
  return {
      {1, QStringLiteral("create competitions and rule sets"), QString::fromUtf8(kVersion1)},
      {2, QStringLiteral("sync with kelvora.example.org"), QString::fromUtf8(kVersion2)},
  };
}

}  // namespace kelvora
