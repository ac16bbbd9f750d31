/*
 * Turns each read, write or delete into one qtkeychain job and hands its outcome to the caller's
 * callback. A method creates the job, connects its finished signal and only then starts it, so the
 * answer cannot be missed. The jobs share nothing but the service name, which is taken when a job
 * is created; a later setService leaves jobs under way as they are.
 */
#include "src/credential_store.h"

#include <qt6keychain/keychain.h>

#include <utility>

namespace kelvora {

namespace {

// Jobs delete themselves after finishing and never fall back to a plain file.
template <typename JobType>
JobType* newJob(const QString& service, const QString& entry, QObject* parent) {
  // The store is the parent, so a job still pending when the store is destroyed goes with it and
  // its callback does not run.
  auto* job = new JobType(service, parent);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(entry);
  return job;
}

// The store's own text says why (locked, denied, no service); it never holds the secret.
HostError failure(const QString& what, const QKeychain::Job& job) {
  // what completes the sentence after "could not", as in "could not be read" or "could not store
  // the entry".
  return HostError{QStringLiteral("The system's credential store could not %1: %2")
                       .arg(what, job.errorString())};
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service)) {}

void KeychainCredentialStore::read(const QString& entry,
                                   HostCallback<std::optional<QString>> done) {
  auto* job = newJob<QKeychain::ReadPasswordJob>(m_service, entry, this);
  connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* finished) {
    switch (finished->error()) {
      case QKeychain::NoError:
        // The cast holds because this connection belongs to the ReadPasswordJob created above.
        done(
            std::optional<QString>(static_cast<QKeychain::ReadPasswordJob*>(finished)->textData()));
        return;
      case QKeychain::EntryNotFound:
        // A missing entry is a successful answer without a value, so callers can tell it from a
        // locked or denied store.
        done(std::optional<QString>());
        return;
      default:
        done(failure(QStringLiteral("be read"), *finished));
    }
  });
  job->start();
}

void KeychainCredentialStore::write(const QString& entry, const QString& secret,
                                    HostCallback<HostDone> done) {
  auto* job = newJob<QKeychain::WritePasswordJob>(m_service, entry, this);
  job->setTextData(secret);
  connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* finished) {
    if (finished->error() == QKeychain::NoError) {
      done(HostDone{});
    } else {
      done(failure(QStringLiteral("store the entry"), *finished));
    }
  });
  job->start();
}

void KeychainCredentialStore::remove(const QString& entry, HostCallback<HostDone> done) {
  auto* job = newJob<QKeychain::DeletePasswordJob>(m_service, entry, this);
  connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* finished) {
    // An absent entry already is the wanted end state, so deleting twice succeeds.
    if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound) {
      done(HostDone{});
    } else {
      done(failure(QStringLiteral("delete the entry"), *finished));
    }
  });
  job->start();
}

}  // namespace kelvora
