/*
 * Hashes and verifies passwords, and makes tokens and their digests, with libsodium. The functions
 * that call the library start it first, so callers need no set-up of their own.
 */
#include "devserver/secrets.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace kelvora::test {
namespace {

// The static is set once, even with several threads. A failed start is remembered and throws on
// each later call too.
void startSodium() {
  static const bool started = sodium_init() >= 0;
  if (!started) throw std::runtime_error("libsodium could not be started");
}

std::string toHex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing null: 32 bytes need 65 characters, of which 64 remain.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string hashPassword(std::string_view password, HashStrength strength) {
  startSodium();
  const bool fast = strength == HashStrength::Fast;
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                        fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) !=
      0)
    throw std::runtime_error("out of memory while hashing a password");
  return std::string(out.data());
}

bool verifyPassword(const std::string& encodedHash, std::string_view password) {
  startSodium();
  // An encoded hash with its closing null fits in crypto_pwhash_STRBYTES, so a longer text cannot
  // be one.
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

// The dummy hash is made once per strength, at the same cost as real ones, so that verifying takes
// as long. The first call also pays for making it.
void verifyAgainstDummy(std::string_view password, HashStrength strength) {
  static std::once_flag fastOnce, interactiveOnce;
  static std::string fastHash, interactiveHash;
  const bool fast = strength == HashStrength::Fast;
  std::call_once(fast ? fastOnce : interactiveOnce, [&] {
    (fast ? fastHash : interactiveHash) = hashPassword("not a password of anyone", strength);
  });
  (void)verifyPassword(fast ? fastHash : interactiveHash, password);
}

std::string newToken() {
  startSodium();
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return toHex(bytes.data(), bytes.size());
}

// No key is used, so a token gives the same digest each time and can be looked up by it.
std::string tokenDigest(std::string_view token) {
  startSodium();
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return toHex(digest.data(), digest.size());
}

}  // namespace kelvora::test
