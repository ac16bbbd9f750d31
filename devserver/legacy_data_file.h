// The JSON data file of earlier versions of the reference server (one file, rewritten whole on
// every change), read once into the database and then moved aside.
#pragma once

#include "core/model/json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelvora::test {

class ServerDatabase;

// Reads a data file as JSON; nothing for a file that does not exist. Throws std::runtime_error
// naming the file and the fault.
std::optional<Json> readDataFile(const std::string& path);

// Reads the JSON data file at `path` and checks that it can be moved over whole, before any
// database is opened; nothing when there is no such file. Sessions the file kept without their
// last use count as used at `nowMs`. Throws std::runtime_error naming the file and the fault.
std::optional<Json> readEarlierDataFile(const std::string& path, std::int64_t nowMs);

// Moves the data read from the file at `path` into the database in one transaction (accounts,
// sessions, upload tokens, competitions and pages), then renames the file to `path` +
// ".imported". A file already moved over (the rename did not happen) is only renamed. Throws
// std::runtime_error when the database already holds other data; it is then left as it was.
void moveDataFileOver(const std::string& path, const Json& data, ServerDatabase& db,
                      std::int64_t nowMs);

}  // namespace kelvora::test
