/*
 * Reads minisign keys and signatures from text and checks a file's hash against them. The parsers
 * check the decoded lengths before they fill the fixed-size arrays, so the check itself deals only
 * with complete fields. A hash from FileHasher goes with both parsed values to verifyMinisign. The
 * comment that trustedCommentField reads is proven genuine only once that check has returned
 * nullopt.
 */
#include "src/minisign.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kelvora {

namespace {

constexpr char kUntrusted[] = "untrusted comment: ";
constexpr char kTrusted[] = "trusted comment: ";

void initSodium() {
  // Idempotent and thread-safe; fails only when no random source exists, which a check never needs.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

// Strict Base64: nullopt for anything that is not exactly its alphabet and padding.
std::optional<QByteArray> decodeBase64(const QByteArray& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

// Takes both line endings and ignores empty lines at the end: "a\r\nb\n\n" gives two lines. Empty
// lines further up stay and count in the parsers' line totals.
QList<QByteArray> textLines(const QByteArray& text) {
  QList<QByteArray> lines;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    lines.append(line);
  }
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// N comes from the target array. The caller must already know that from holds offset + N bytes.
template <std::size_t N>
void copyBytes(std::array<unsigned char, N>& into, const QByteArray& from, qsizetype offset) {
  std::memcpy(into.data(), from.constData() + offset, N);
}

}  // namespace

HostResult<MinisignPublicKey> parseMinisignPublicKey(const QString& text) {
  const HostError bad{QStringLiteral("The update key is not a minisign public key.")};
  QByteArray keyLine = text.trimmed().toLatin1();
  // A key line alone decodes too, but to bytes that start with "Ed", so the comment prefix tells
  // the two forms apart.
  if (const auto file = decodeBase64(keyLine); file && file->startsWith(kUntrusted)) {
    const QList<QByteArray> lines = textLines(*file);
    if (lines.size() != 2) return bad;
    keyLine = lines[1];
  }
  const auto raw = decodeBase64(keyLine);
  // 2 bytes of algorithm, 8 of key id and 32 of key make 42, hence the offsets 2 and 10.
  if (!raw || raw->size() != 42 || !raw->startsWith("Ed")) return bad;
  MinisignPublicKey key;
  copyBytes(key.keyId, *raw, 2);
  copyBytes(key.key, *raw, 10);
  return key;
}

HostResult<MinisignSignature> parseMinisignSignature(const QByteArray& text) {
  const HostError bad{QStringLiteral("The package's signature is not a minisign signature.")};
  const QList<QByteArray> lines = textLines(text);
  if (lines.size() != 4 || !lines[0].startsWith(kUntrusted) || !lines[2].startsWith(kTrusted)) {
    return bad;
  }
  const auto raw = decodeBase64(lines[1]);
  const auto global = decodeBase64(lines[3]);
  // 2 + 8 + 64 bytes make 74; the global signature is 64 bytes with nothing before it.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return bad;
  MinisignSignature signature;
  // The two marks differ only in case. The legacy form still parses, so that verifyMinisign can
  // refuse it with its own message.
  if (raw->startsWith("ED")) {
    signature.prehashed = true;
  } else if (!raw->startsWith("Ed")) {
    return bad;
  }
  copyBytes(signature.keyId, *raw, 2);
  copyBytes(signature.signature, *raw, 10);
  // sizeof counts the closing zero byte, so 18 - 1 skips the 17 characters of the prefix.
  signature.trustedComment = lines[2].mid(qsizetype(sizeof kTrusted) - 1);
  copyBytes(signature.globalSignature, *global, 0);
  return signature;
}

FileHasher::FileHasher() {
  initSodium();
  // No key, so a plain hash. The output length given here must equal the size finish() asks for.
  crypto_generichash_init(&m_state, nullptr, 0,
                          crypto_generichash_BYTES_MAX);
}

void FileHasher::add(const char* bytes, qsizetype length) {
  crypto_generichash_update(&m_state,
                            reinterpret_cast<const unsigned char*>(bytes),
                            static_cast<unsigned long long>(length));
}

// Ends the state: call it once, after the last add().
FileHash FileHasher::finish() {
  FileHash hash{};
  crypto_generichash_final(&m_state,
                           hash.data(), hash.size());
  return hash;
}

std::optional<QString> verifyMinisign(const MinisignPublicKey& key,
                                      const MinisignSignature& signature, const FileHash& hash) {
  initSodium();
  // The key id is a mere label, compared first for a clearer message; the proof is the signature
  // check.
  if (signature.keyId != key.keyId) {
    return QStringLiteral("The package was signed with another key than the update key.");
  }
  if (!signature.prehashed) {
    return QStringLiteral("The package's signature is of the legacy form, which is not taken.");
  }
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                  key.key.data()) != 0) {
    return QStringLiteral("The package does not match its signature.");
  }
  // The global signature covers the file's signature and the trusted comment together.
  QByteArray signedPart(reinterpret_cast<const char*>(signature.signature.data()),
                        qsizetype(signature.signature.size()));
  // The comment follows the 64 signature bytes without its prefix, so a comment of 20 bytes makes
  // 84 to check.
  signedPart.append(signature.trustedComment);
  if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                  reinterpret_cast<const unsigned char*>(signedPart.constData()),
                                  static_cast<unsigned long long>(signedPart.size()),
                                  key.key.data()) != 0) {
    return QStringLiteral("The signature's trusted comment was changed.");
  }
  return std::nullopt;
}

std::optional<QString> trustedCommentField(const QByteArray& comment, const QString& name) {
  // The colon belongs to the prefix, so "file" does not match "filename:x". The first match wins,
  // and "file:" gives an empty string, not nullopt.
  const QByteArray prefix = name.toUtf8() + ':';
  for (const QByteArray& field : comment.split('\t')) {
    if (field.startsWith(prefix)) return QString::fromUtf8(field.mid(prefix.size()));
  }
  return std::nullopt;
}

}  // namespace kelvora
