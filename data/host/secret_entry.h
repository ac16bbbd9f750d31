// Local-storage entries that carry a secret token ("kelvora.session", "kelvora.publish"): with a
// host the token lives in the protected credential store and the entry keeps only the other fields;
// without one the entry keeps everything. The storage must outlive every answer.
#pragma once

#include "core/model/json.h"
#include "data/host/host.h"
#include "data/host/key_value_storage.h"

#include <QString>

#include <functional>

namespace kelvora {

// The field of an entry's JSON object that holds the secret.
inline constexpr char kSecretTokenField[] = "token";

// Gives the entry's JSON object with its "token" field (when a token is known). A missing entry,
// or one that is not a JSON object, gives the empty object plus any token the store holds. With a
// host, a token still found in the entry is moved to the credential store and removed from the
// entry only after that write succeeded; a store that cannot be read counts as holding no token.
void readSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                     std::function<void(Json)> done);

// Stores the entry's JSON object. With a host its "token" goes to the credential store (an empty
// or missing token deletes the store's entry) and the entry is written without it; the other
// fields are written even when the credential store fails, and the failure is reported.
void writeSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                      const Json& object, HostCallback<HostDone> done);

// Stores the entry's fields but its token, and leaves the credential store as it is.
void writeSecretEntryKeepingToken(KeyValueStorage& storage, const QString& entry,
                                  const Json& object, HostCallback<HostDone> done);

// Removes the entry and, with a host, its token from the credential store.
void clearSecretEntry(Host* host, KeyValueStorage& storage, const QString& entry,
                      HostCallback<HostDone> done);

}  // namespace kelvora
