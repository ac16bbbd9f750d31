/*
 * Splits an entry that holds a secret between two places when there is a host: the token goes to
 * the credential store under the entry's name, the other fields to the key-value storage. Reading
 * merges the two again; writing or clearing through the host succeeds only when both places did,
 * and a credential error is reported ahead of a storage error. Without a host the whole object
 * stays in the storage, and the answer is handed to answerLater.
 */
#include "data/host/secret_entry.h"

#include "data/host/answer_later.h"

#include <utility>

namespace kelvora {

namespace {

// A missing token and one that is not a string both give the empty text, which the callers treat
// as no token.
QString tokenOf(const Json& object) {
  const auto it = object.find(kSecretTokenField);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

bool storeObject(KeyValueStorage& storage, const QString& entry, const Json& object) {
  return storage.setItem(entry, QString::fromStdString(toJsonText(object)));
}

HostResult<HostDone> storageFailure(const QString& entry) {
  return HostError{QStringLiteral("Could not save the local setting %1.").arg(entry)};
}

}  // namespace

void readSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                     std::function<void(Json)> done) {
  Json object = readJsonObject(storage, entry);
  if (!host) {
    answerLater(std::move(done), std::move(object));
    return;
  }
  const QString inlineToken = tokenOf(object);
  // A token found in the entry wins: it is passed on as the answer and the credential store is not
  // read.
  if (!inlineToken.isEmpty()) {
    // Written in the clear by an earlier version: move it, then drop it from the entry.
    host->credentialWrite(
        entry, inlineToken,
        [&storage, entry, object, done = std::move(done)](HostResult<HostDone> written) {
          // If the write failed, the entry keeps its token, so nothing is lost and the next read
          // tries the move again.
          if (written.ok()) {
            Json rest = object;
            rest.erase(kSecretTokenField);
            storeObject(storage, entry, rest);
          }
          done(object);
        });
    return;
  }
  // Drops an empty or non-string token, so that only the store can supply one: {"token":""} with
  // "abc" in the store is answered as {"token":"abc"}.
  object.erase(kSecretTokenField);
  host->credentialRead(entry, [object = std::move(object), done = std::move(done)](
                                  HostResult<std::optional<QString>> read) mutable {
    if (read.ok() && read.value()) object[kSecretTokenField] = read.value()->toStdString();
    done(std::move(object));
  });
}

void writeSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                      const Json& object, HostCallback<HostDone> done) {
  if (!host) {
    answerLater(std::move(done), storeObject(storage, entry, object)
                                     ? HostResult<HostDone>(HostDone{})
                                     : storageFailure(entry));
    return;
  }
  const QString token = tokenOf(object);
  Json rest = object;
  rest.erase(kSecretTokenField);
  auto afterCredential = [&storage, entry, rest = std::move(rest),
                          done = std::move(done)](HostResult<HostDone> credential) {
    const bool stored = storeObject(storage, entry, rest);
    if (!credential.ok()) {
      done(std::move(credential));
    } else {
      done(stored ? HostResult<HostDone>(HostDone{}) : storageFailure(entry));
    }
  };
  // Saving without a token deletes the stored one; a caller that only wants to change other fields
  // needs writeSecretEntryKeepingToken.
  if (token.isEmpty()) {
    host->credentialDelete(entry, std::move(afterCredential));
  } else {
    host->credentialWrite(entry, token, std::move(afterCredential));
  }
}

void writeSecretEntryKeepingToken(KeyValueStorage& storage, const QString& entry,
                                  const Json& object, HostCallback<HostDone> done) {
  Json rest = object;
  rest.erase(kSecretTokenField);
  // The entry is stored while the arguments are evaluated, before this function returns; only the
  // answer comes later.
  answerLater(std::move(done), storeObject(storage, entry, rest) ? HostResult<HostDone>(HostDone{})
                                                                 : storageFailure(entry));
}

void clearSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                      HostCallback<HostDone> done) {
  // The outcome is remembered rather than returned early, so the token is deleted even when the
  // entry could not be removed.
  const bool removed = storage.removeItem(entry);
  if (!host) {
    answerLater(std::move(done),
                removed ? HostResult<HostDone>(HostDone{}) : storageFailure(entry));
    return;
  }
  host->credentialDelete(
      entry, [entry, removed, done = std::move(done)](HostResult<HostDone> deleted) {
        if (!deleted.ok()) {
          done(std::move(deleted));
        } else {
          done(removed ? HostResult<HostDone>(HostDone{}) : storageFailure(entry));
        }
      });
}

}  // namespace kelvora
