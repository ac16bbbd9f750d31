/*
 * Makes Ed25519 keys, reads and writes them as minisign text files, and signs BLAKE2b-512 digests
 * into four-line signature files. A SigningKey comes from generateSigningKey or readSecretKeyFile
 * and then goes by const reference into the functions that build text. Signing from memory and
 * signing from hashFile end in the same overload, so both give one format. Functions that call
 * libsodium start it themselves, so callers need no set-up order.
 */
#include "update_signing.h"

#include <QFile>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kelvora {

namespace {

constexpr char kPublicComment[] = "untrusted comment: minisign public key ";
constexpr char kSecretComment[] = "untrusted comment: minisign secret key\n";
constexpr qsizetype kSecretBytes = 158;  // algorithms, kdf parameters, id, key, checksum
// 2+2+2 bytes of algorithm names, 32 of salt and 16 of limits make 54; the 104 after them are
// 8+64+32, which ends at 158.
constexpr qsizetype kKeyPartOffset = 54;  // where id, secret key and checksum begin
constexpr qsizetype kKeyPartBytes = 104;

void initSodium() {
  // A repeated call returns 1, which is no failure, so each entry point may call this again.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

template <std::size_t N>
QByteArray bytesOf(const std::array<unsigned char, N>& array) {
  return QByteArray(reinterpret_cast<const char*>(array.data()), qsizetype(N));
}

QString keyIdText(const SigningKey& key) {
  // minisign shows the id as a little-endian number.
  QByteArray reversed = bytesOf(key.keyId);
  // Id bytes 01 02 03 04 05 06 07 08 read as 0807060504030201.
  std::reverse(reversed.begin(), reversed.end());
  return QString::fromLatin1(reversed.toHex().toUpper());
}

}  // namespace

SigningKey generateSigningKey() {
  initSodium();
  SigningKey key;
  crypto_sign_keypair(key.publicKey.data(), key.secretKey.data());
  randombytes_buf(key.keyId.data(), key.keyId.size());
  return key;
}

QByteArray publicKeyFileText(const SigningKey& key) {
  // 2+8+32 bytes make 42, which Base64 turns into 56 characters without padding.
  const QByteArray line = ("Ed" + bytesOf(key.keyId) + bytesOf(key.publicKey)).toBase64();
  return kPublicComment + keyIdText(key).toLatin1() + '\n' + line + '\n';
}

QString publicKeyBase64(const SigningKey& key) {
  // The key line is already Base64 inside the text, so a reader decodes twice to reach the key
  // bytes.
  return QString::fromLatin1(publicKeyFileText(key).toBase64());
}

QByteArray secretKeyFileText(const SigningKey& key) {
  // The length is given because the literal holds zero bytes; without it the array would stop
  // after "Ed".
  QByteArray raw("Ed\0\0B2", 6);
  raw.append(QByteArray(48, '\0'));  // no salt or kdf limits: not encrypted
  raw.append(bytesOf(key.keyId) + bytesOf(key.secretKey) + QByteArray(32, '\0'));
  return kSecretComment + raw.toBase64() + '\n';
}

std::optional<SigningKey> readSecretKeyFile(const QByteArray& text, QString* error) {
  initSodium();
  const QList<QByteArray> lines = text.trimmed().split('\n');
  // value(1) gives an empty array when there is no second line, so a one-line text ends in the
  // size check below instead of an index out of range.
  const auto decoded =
      QByteArray::fromBase64Encoding(lines.value(1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray raw = decoded ? *decoded : QByteArray();
  if (lines.size() != 2 || raw.size() != kSecretBytes || !raw.startsWith("Ed") ||
      raw.mid(4, 2) != "B2") {
    *error = QStringLiteral("not a minisign secret key file");
    return std::nullopt;
  }
  // Tested after the general format so that an encrypted key gets its own message. Bytes 2 and 3
  // name the key derivation, and zeros there mean none.
  if (raw.mid(2, 2) != QByteArray(2, '\0')) {
    *error = QStringLiteral("the secret key is encrypted; this tool takes only an unencrypted key "
                            "(minisign -G -W) kept where nobody else can read it");
    return std::nullopt;
  }
  const QByteArray keyPart = raw.mid(kKeyPartOffset, kKeyPartBytes);
  SigningKey key;
  std::memcpy(key.keyId.data(), keyPart.constData(), 8);
  std::memcpy(key.secretKey.data(), keyPart.constData() + 8, 64);
  // The file has no separate field for the public key; libsodium takes it from the 64-byte secret
  // key, which carries it in its second half.
  crypto_sign_ed25519_sk_to_pk(key.publicKey.data(), key.secretKey.data());
  return key;
}

std::optional<std::array<unsigned char, 64>> hashFile(const QString& path) {
  initSodium();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 64);
  QByteArray block(64 * 1024, '\0');
  while (true) {
    // Reading in blocks keeps memory use fixed: 150000 bytes arrive as 65536, 65536 and 18928,
    // then a read of 0 ends the loop. An empty file gives the hash of no bytes.
    const qint64 read = file.read(block.data(), block.size());
    // Must come before the cast to quint64 below, which would turn -1 into an enormous length.
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                              quint64(read));
  }
  std::array<unsigned char, 64> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

QByteArray signatureFileText(const SigningKey& key, const std::array<unsigned char, 64>& hash,
                             const QByteArray& trustedComment) {
  initSodium();
  std::array<unsigned char, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), key.secretKey.data());
  // The second signature covers the first one and the comment together, so a changed comment, or
  // one moved to another signature, no longer verifies.
  const QByteArray global = bytesOf(signature) + trustedComment;
  std::array<unsigned char, 64> globalSignature{};
  crypto_sign_detached(globalSignature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(global.constData()),
                       quint64(global.size()), key.secretKey.data());
  // "ED" marks a signature over the hash, while the key files carry "Ed". The format goes by
  // lines, so trustedComment must not contain a line break.
  return "untrusted comment: signature from kelvora-sign-update secret key\n" +
         ("ED" + bytesOf(key.keyId) + bytesOf(signature)).toBase64() + "\ntrusted comment: " +
         trustedComment + '\n' + bytesOf(globalSignature).toBase64() + '\n';
}

QByteArray signatureFileText(const SigningKey& key, const QByteArray& bytes,
                             const QByteArray& trustedComment) {
  initSodium();
  std::array<unsigned char, 64> hash{};
  // Unkeyed and 64 bytes long, as in hashFile, so equal bytes give an equal hash either way.
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     quint64(bytes.size()), nullptr, 0);
  return signatureFileText(key, hash, trustedComment);
}

QByteArray packageComment(qint64 unixTime, const QString& fileName, const QString& version) {
  return "timestamp:" + QByteArray::number(unixTime) + "\tfile:" + fileName.toUtf8() +
         "\tversion:" + version.toUtf8();
}

}  // namespace kelvora
