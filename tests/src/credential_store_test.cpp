// Runs against the system's real Secret Service (scripts/with-keyring provides a private, unlocked
// one); without a reachable store these tests fail rather than pass unseen.
#include "src/credential_store.h"

#include "support/await_host.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace kelvora {
namespace {

using test::awaitHost;

// Each test gets a store under a service name made from the test's name and the process id, for
// example "kelvora-test-WriteReplacesAndDeleteRemoves-4242" in process 4242. The read, write and
// remove helpers wait for the store's callback and return its result, so a test reads as a plain
// sequence of steps.
class CredentialStoreTest : public ::testing::Test {
 protected:
  // Its own service per test: parallel test processes share one keyring.
  CredentialStoreTest()
      : store(QStringLiteral("kelvora-test-%1-%2")
                  .arg(QString::fromLatin1(
                           ::testing::UnitTest::GetInstance()->current_test_info()->name()),
                       QString::number(QCoreApplication::applicationPid()))) {}
  // Both entries are removed whether or not the test wrote them, and the results are dropped. A
  // test that uses another entry name must add it to this list, or the entry stays in the keyring
  // after the run.
  ~CredentialStoreTest() override {
    for (const QString& entry :
         {QStringLiteral("kelvora.session"), QStringLiteral("kelvora.publish")}) {
      awaitHost<HostDone>([&](HostCallback<HostDone> done) { store.remove(entry, done); });
    }
  }

  HostResult<std::optional<QString>> read(const QString& entry) {
    return awaitHost<std::optional<QString>>(
        [&](HostCallback<std::optional<QString>> done) { store.read(entry, done); });
  }
  HostResult<HostDone> write(const QString& entry, const QString& secret) {
    return awaitHost<HostDone>(
        [&](HostCallback<HostDone> done) { store.write(entry, secret, done); });
  }
  HostResult<HostDone> remove(const QString& entry) {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) { store.remove(entry, done); });
  }

  KeychainCredentialStore store;
};

// An entry that was never written is a successful read holding null, not an error, and removing it
// succeeds too.
TEST_F(CredentialStoreTest, NeverWrittenReadsAsNullAndDeletes) {
  const auto result = read(QStringLiteral("kelvora.session"));
  ASSERT_TRUE(result.ok()) << "credential store unavailable: " << result.error().toStdString();
  EXPECT_FALSE(result.value().has_value());
  EXPECT_TRUE(remove(QStringLiteral("kelvora.session")).ok());
}

TEST_F(CredentialStoreTest, WriteReplacesAndDeleteRemoves) {
  const QString session = QStringLiteral("kelvora.session");
  const QString publish = QStringLiteral("kelvora.publish");
  const auto first = write(session, QStringLiteral("first"));
  ASSERT_TRUE(first.ok()) << "credential store unavailable: " << first.error().toStdString();
  // The accented letters and the euro sign check that a secret outside ASCII comes back unchanged.
  const QString second = QStringLiteral("tw\u00e9\u00e9de-\u20ac-token");
  ASSERT_TRUE(write(session, second).ok());
  ASSERT_TRUE(write(publish, QStringLiteral("upload")).ok());

  EXPECT_EQ(read(session).value(), second);
  EXPECT_EQ(read(publish).value(), QStringLiteral("upload"));

  // Both entries share one service, so the removal must match on the entry as well: "upload" has
  // to survive it.
  ASSERT_TRUE(remove(session).ok());
  EXPECT_FALSE(read(session).value().has_value());
  EXPECT_EQ(read(publish).value(), QStringLiteral("upload"));
}

}  // namespace
}  // namespace kelvora
