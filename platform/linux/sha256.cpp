/*
 * Computes the SHA-256 digest of a byte string with Crypto++, and writes it as lower-case
 * hexadecimal for use in file names.
 */
#include "platform/linux/sha256.h"

#include <cryptopp/sha.h>

namespace vostrel {

namespace platform::linux_backend {

std::array<std::uint8_t, 32> Sha256(std::string_view data) {
  static_assert(CryptoPP::SHA256::DIGESTSIZE == 32);
  std::array<std::uint8_t, 32> digest{};
  CryptoPP::SHA256().CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
  return digest;
}

std::string Sha256Hex(std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : Sha256(data)) {
    // Each byte gives two digits, high half first: 0xA7 becomes "a7", so the 32 digest bytes make
    // 64 characters.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace platform::linux_backend

}  // namespace vostrel
