/*
 * Pins the database migrations: two of them, in version order, with their descriptions, the byte
 * length of each SQL text and one index statement in full.
 */
#include "data/store/migrations.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(DatabaseMigrations, FixedTextsInVersionOrder) {
  const MigrationList migrations = databaseMigrations();
  ASSERT_EQ(migrations.size(), 2);
  EXPECT_EQ(migrations[0].version, 1);
  EXPECT_EQ(migrations[0].description, QStringLiteral("create competitions and rule sets"));
  EXPECT_EQ(migrations[1].version, 2);
  EXPECT_TRUE(migrations[1].description.startsWith(QStringLiteral("sync with ")));
  // A changed byte would make existing databases disagree with the program.
  EXPECT_EQ(migrations[0].sql.toUtf8().size(), 479);
  EXPECT_EQ(migrations[1].sql.toUtf8().size(), 459);
  // Compared with its indentation and line ends, which the length alone does not pin down.
  EXPECT_TRUE(migrations[1].sql.contains(QStringLiteral(
      "\n              CREATE INDEX outbox_competition ON outbox (competition_id, seq);\n")));
}

}  // namespace
}  // namespace kelvora
