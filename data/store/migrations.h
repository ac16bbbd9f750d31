// The application database and the migrations that build its schema.
#pragma once

#include "data/host/migration.h"

namespace kelvora {

// The id under which the record store opens its database.
inline constexpr char kDatabaseId[] = "sqlite:kelvora.db";

// Version 1: competitions and rule sets; version 2: the outbox and sync state.
MigrationList databaseMigrations();

}  // namespace kelvora
