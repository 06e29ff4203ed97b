#pragma once
// SHA-256 digest, to turn an over-long object name into a file name of fixed length.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vostrel {

namespace platform::linux_backend {

std::array<std::uint8_t, 32> Sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

}  // namespace platform::linux_backend

}  // namespace vostrel
