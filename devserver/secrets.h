// Password hashes and session tokens of the reference server, on libsodium.
#pragma once

#include <string>
#include <string_view>

namespace kelvora::test {

// How hard a password hash is to compute: tests use the cheapest setting, the standalone server
// libsodium's interactive one.
enum class HashStrength { Fast, Interactive };

// An encoded Argon2id hash (crypto_pwhash_str) of the password. Throws std::runtime_error when
// libsodium cannot start or runs out of memory.
std::string hashPassword(std::string_view password, HashStrength strength);

// Whether the password matches the encoded hash; false for a hash that is not one.
bool verifyPassword(const std::string& encodedHash, std::string_view password);

// Spends the time of one verification, so that an unknown user name answers as slowly as a
// wrong password.
void verifyAgainstDummy(std::string_view password, HashStrength strength);

// A new random session or upload token: 32 random bytes as 64 hexadecimal digits.
std::string newToken();

// The digest under which a token is kept: BLAKE2b-256 of the token, hexadecimal. Tokens
// themselves are never stored.
std::string tokenDigest(std::string_view token);

}  // namespace kelvora::test
