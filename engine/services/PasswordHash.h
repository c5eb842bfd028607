#pragma once
// Secrets the matchmaking service keeps: match passwords, stored only as a salted, stretched hash
// (PBKDF2-HMAC-SHA-256 with a random salt per password), and host tokens, kept as a plain SHA-256
// since they are long random strings already. Every comparison takes the same time whatever the
// bytes, so a guesser learns nothing from how fast a refusal comes back. OpenSSL stays in the .cpp.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eng::services {

using Digest = std::array<uint8_t, 32>;

struct SaltedHash {
  std::array<uint8_t, 16> salt{};
  Digest digest{};
};

SaltedHash HashPassword(std::string_view password);
bool VerifyPassword(std::string_view password, const SaltedHash& stored);

Digest Sha256(std::string_view bytes);
// Equal sizes and equal bytes, in time that depends only on the size.
bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);
// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace eng::services
