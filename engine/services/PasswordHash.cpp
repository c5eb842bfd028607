#include "engine/services/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace eng::services {
namespace {

// Enough stretching to make an offline guess slow, little enough that a create or join costs a few
// milliseconds of one service thread.
constexpr int kIterations = 10000;

void RandomBytes(std::span<uint8_t> out) {
  // Without working randomness every salt and token would be guessable: refuse to go on.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) throw std::runtime_error("no system randomness");
}

Digest Stretch(std::string_view password, std::span<const uint8_t> salt) {
  Digest out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        kIterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return out;
}

}  // namespace

SaltedHash HashPassword(std::string_view password) {
  SaltedHash h;
  RandomBytes(h.salt);
  h.digest = Stretch(password, h.salt);
  return h;
}

bool VerifyPassword(std::string_view password, const SaltedHash& stored) {
  const Digest candidate = Stretch(password, stored.salt);
  return ConstantTimeEqual(candidate, stored.digest);
}

Digest Sha256(std::string_view bytes) {
  Digest out{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 || length != out.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return out;
}

bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RandomHex(size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string raw(bytes, '\0');
  RandomBytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(raw.data()), raw.size()));
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char c : raw) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

}  // namespace eng::services
