// The native host's runtime below a temporary folder, for store tests over real SQLite files.
#pragma once

#include "data/store/record_store.h"
#include "src/host_runtime.h"
#include "src/native_host.h"
#include "support/store_records.h"

#include <QString>

#include <memory>
#include <string>

namespace kelvora::test {

inline std::unique_ptr<HostRuntime> hostBelow(const QString& root) {
  HostRuntime::Options options;
  options.folders = appFoldersBelow(root, QStringLiteral("org.example.kelvora"));
  options.credentialService = QStringLiteral("kelvora-test-store");
  return std::make_unique<HostRuntime>(options);
}

inline QString databaseFileBelow(const QString& root) {
  return appFoldersBelow(root, QStringLiteral("org.example.kelvora")).config +
         QStringLiteral("/kelvora.db");
}

// The n-th write of the stream that the killed writer makes: record "c<n mod 12>" saved with
// seed n, its revision set to n and two outbox entries, the last with the value {"seed": n}.
inline StoreBatch streamedWrite(int n) {
  const std::string id = "c" + std::to_string(n % 12);
  CompetitionRecord record = laidOutRecord(id, n, {8 + n % 17, 1 + n % 4});
  const std::string time = record.updatedAt;
  return StoreBatch()
      .save(std::move(record))
      .setSyncState(id, n)
      .addOutbox(id, {{"save", n, time}, {"meta", Json{{"seed", n}}, time}});
}

}  // namespace kelvora::test
