// The record read from untrusted text with a passphrase: decryption first, then the XML.
//
// Mutating a cipher text almost always breaks its MAC, which would keep the fuzzer away from the XML
// behind it. So the mutator mostly decrypts a marked cipher text, mutates the document and encrypts it again
// in the same format; otherwise it mutates the bytes as they are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/record_checks.h"
#include "loginparams/login_params.h"
#include "loginparams/passphrase_cipher.h"

namespace vostrel {

namespace {

constexpr const char* kPassphrase = "fuzz passphrase";

std::optional<CipherFormat> MarkedFormat(const std::string& text) {
  if (text.starts_with('$')) return CipherFormat::DesEde2WithMac;
  if (text.size() >= 2 && text[0] == '\xA7' && text[1] >= '1' && text[1] <= '5') {
    return static_cast<CipherFormat>(text[1] - '0');
  }
  return std::nullopt;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<CipherFormat> format = MarkedFormat(text);
  if (format && seed % 8 != 0) {
    std::string document = DecryptString(text.c_str(), kPassphrase);
    if (!document.empty()) {
      const std::size_t length = document.size();
      document.resize(length * 2 + 64);
      document.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(document.data()), length, document.size()));
      const std::string cipher_text = EncryptString(document.c_str(), kPassphrase, *format);
      if (!cipher_text.empty() && cipher_text.size() <= max_size) {
        std::copy(cipher_text.begin(), cipher_text.end(), data);
        return cipher_text.size();
      }
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

}  // namespace vostrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vostrel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  VostrelLoginParams record;
  const bool read = record.FromXml(text.c_str(), kPassphrase);
  fuzz::CheckRead(record, read, kPassphrase);
  return 0;
}
