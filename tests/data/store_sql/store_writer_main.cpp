// Saves records into the database below the folder it is given, one batch after the other,
// printing the number of each batch once it is stored, until it is killed.
#include "data/store/sql_record_store.h"
#include "data/store_sql/store_host.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvora_store_writer FOLDER FIRST-NUMBER\n");
    return 2;
  }
  int next = 0;
  std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), next);
  auto runtime = kelvora::test::hostBelow(QString::fromLocal8Bit(argv[1]));
  const kelvora::SystemClock clock;
  kelvora::SqlRecordStore store(runtime->host(), clock);

  std::function<void()> writeNext = [&] {
    const int n = next++;
    store.write(kelvora::test::streamedWrite(n), [&, n](kelvora::StoreResult<kelvora::HostDone> r) {
      if (!r.ok()) {
        std::fprintf(stderr, "write %d failed: %s\n", n, r.error().toUtf8().constData());
        QCoreApplication::exit(1);
        return;
      }
      std::printf("%d\n", n);
      std::fflush(stdout);
      writeNext();
    });
  };
  // Two writes in flight keep the store's queue busy between the answers.
  writeNext();
  writeNext();
  return QCoreApplication::exec();
}
