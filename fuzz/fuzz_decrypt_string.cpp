// DecryptString on untrusted text, in its byte-string and wide forms.
//
// Input: one mode byte, then the rest. Mode bit 0 chooses the wide form, which reads the rest as UTF-16LE
// code units. Mode bit 1 takes the passphrase from the rest, up to its first line feed (as UTF-8 for the
// wide form); otherwise the passphrase is fixed, so that seeds made with it decrypt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loginparams/passphrase_cipher.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::string_view kPassphrase = "fuzz passphrase";

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The written format that `text` is marked with, or -1 for the forms that are only read.
int MarkedFormat(std::u16string_view text) {
  if (text.starts_with(u'$')) return 0;
  if (text.size() >= 2 && text[0] == u'\u00A7' && text[1] >= u'1' && text[1] <= u'5') return text[1] - u'0';
  return -1;
}

}  // namespace

}  // namespace vostrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vostrel;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view passphrase = kPassphrase;
  if ((mode & 2) != 0) {
    const std::size_t end = rest.find('\n');
    passphrase = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  if ((mode & 1) == 0) {
    const std::string text(rest);
    const std::string passphrase_text(passphrase);
    const std::string plain = DecryptString(text.c_str(), passphrase_text.c_str());
    // Narrowing keeps the length of the wide result, which is never longer than the bytes decrypted.
    Require(plain.size() <= text.size());
    return 0;
  }

  std::u16string text(rest.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] =
        static_cast<char16_t>(static_cast<std::uint8_t>(rest[2 * i]) | static_cast<std::uint8_t>(rest[2 * i + 1]) << 8);
  }
  const std::u16string wide_passphrase = Utf8ToWide(passphrase);
  const std::u16string plain = DecryptString(text, wide_passphrase);
  const int format = MarkedFormat(text);
  if (!plain.empty() && format >= 0) {
    // What one of the written formats decrypted encrypts and decrypts again unchanged.
    const std::u16string again = EncryptString(plain, wide_passphrase, static_cast<CipherFormat>(format));
    Require(DecryptString(again, wide_passphrase) == plain);
  }
  return 0;
}
