// Signing update packages the way minisign does by default (Ed25519 over the file's BLAKE2b-512,
// with a signed trusted comment), and minisign's key files. Used by the release script and the
// tests; the program itself only verifies.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace kelvora {

struct SigningKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> publicKey{};
  std::array<unsigned char, 64> secretKey{};
};

// A fresh key pair with a random key id.
SigningKey generateSigningKey();

// minisign's public key file: "untrusted comment: minisign public key <id>" and the key line.
QByteArray publicKeyFileText(const SigningKey& key);
// Base64 of that file's text: the form the program's update settings take.
QString publicKeyBase64(const SigningKey& key);
// minisign's secret key file, unencrypted (as "minisign -G -W" writes it).
QByteArray secretKeyFileText(const SigningKey& key);
// Reads an unencrypted minisign secret key file; gives nullopt and the reason in error when the
// file is not one.
std::optional<SigningKey> readSecretKeyFile(const QByteArray& text, QString* error);

// BLAKE2b-512 of a file's bytes; nullopt when the file cannot be read.
std::optional<std::array<unsigned char, 64>> hashFile(const QString& path);

// The text of a minisign signature file for a file of that hash.
QByteArray signatureFileText(const SigningKey& key, const std::array<unsigned char, 64>& hash,
                             const QByteArray& trustedComment);
QByteArray signatureFileText(const SigningKey& key, const QByteArray& bytes,
                             const QByteArray& trustedComment);

// The trusted comment of a package: time, file name and the version it installs.
QByteArray packageComment(qint64 unixTime, const QString& fileName, const QString& version);

}  // namespace kelvora
