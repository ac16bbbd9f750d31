// minisign signatures of update packages: the public key, the signature file, and the check of
// its prehashed form (Ed25519 over the file's BLAKE2b-512) with its signed trusted comment.
#pragma once

#include "data/host/host.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <array>
#include <optional>

namespace kelvora {

using KeyId = std::array<unsigned char, 8>;
using FileHash = std::array<unsigned char, 64>;

struct MinisignPublicKey {
  KeyId keyId{};
  std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": signs the file's BLAKE2b-512; "Ed" signed the file itself
  KeyId keyId{};
  std::array<unsigned char, 64> signature{};
  QByteArray trustedComment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> globalSignature{};
};

// The key as the configuration holds it: Base64 of the public key file's text (its comment line
// and key line), or the key line alone.
HostResult<MinisignPublicKey> parseMinisignPublicKey(const QString& text);
// The four lines of a signature file.
HostResult<MinisignSignature> parseMinisignSignature(const QByteArray& text);

// BLAKE2b-512 of a file fed in pieces.
class FileHasher {
 public:
  FileHasher();
  void add(const char* bytes, qsizetype length);
  FileHash finish();

 private:
  crypto_generichash_state m_state{};
};

// Refuses a signature by another key, one in the legacy form, one that does not match the hash,
// and one whose trusted comment was changed; nullopt when it checks out.
std::optional<QString> verifyMinisign(const MinisignPublicKey& key,
                                      const MinisignSignature& signature, const FileHash& hash);

// The value of a "name:value" field among the trusted comment's tab-separated fields.
std::optional<QString> trustedCommentField(const QByteArray& comment, const QString& name);

}  // namespace kelvora
