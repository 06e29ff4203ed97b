/*
 * Implements the marker-plus-hexadecimal cipher texts by dispatching through a table of methods to
 * PasswordBasedCipher instantiations. Encryption picks the method by CipherFormat index, converts
 * the text and the passphrase to bytes, encrypts, and writes the method's marker followed by the
 * hex of the output. Decryption picks the method from the text's first characters, strips the
 * marker, hex-decodes, decrypts and converts back with the method's own conversion. The
 * byte-string overloads only widen into and narrow out of the wide forms, and every entry point
 * catches all exceptions and returns the empty string.
 */
#include "loginparams/passphrase_cipher.h"

#include <cryptopp/des.h>
#include <cryptopp/hmac.h>
#include <cryptopp/rijndael.h>
#include <cryptopp/sha.h>

#include <iterator>
#include <optional>

#include "loginparams/latin1_text.h"
#include "loginparams/password_based_cipher.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using CryptoPP::DES_EDE2;
using CryptoPP::HMAC;
using CryptoPP::Rijndael;
using CryptoPP::SHA1;
using CryptoPP::SHA256;

// The template arguments are block cipher, hash, MAC, block size, key length, digest size, salt
// length and iteration count. Each alias fixes everything but the MAC, so the with-MAC and
// without-MAC formats of a family derive their keys the same way.
template <class Mac>
using DesEde2Cipher = PasswordBasedCipher<DES_EDE2, SHA1, Mac, 8, 16, 20, 8, 200>;
template <class Mac>
using Aes256Cipher = PasswordBasedCipher<Rijndael, SHA256, Mac, 16, 32, 32, 8, 200>;
template <class Mac>
using Aes128Cipher = PasswordBasedCipher<Rijndael, SHA256, Mac, 16, 16, 32, 8, 2500>;

using EncryptFunction = std::string (*)(std::string_view passphrase, std::string_view message);
using DecryptFunction = std::optional<std::string> (*)(std::string_view passphrase, std::string_view cipher_text);

// Wraps the two-argument Encrypt, which draws a fresh random salt, so that each table entry holds
// a plain EncryptFunction pointer.
template <class Cipher>
std::string EncryptWith(std::string_view passphrase, std::string_view message) {
  return Cipher::Encrypt(passphrase, message);
}

// How the text and the passphrase become bytes around the cryptography.
enum class Conversion { kUtf8, kByteWise };

// The marker is what precedes the hex digits. The conversion applies to the passphrase and the
// plain text, and on decryption also to the hex part and the result.
struct Method {
  std::u16string_view marker;
  EncryptFunction encrypt;  // null for the forms that are only read
  DecryptFunction decrypt;
  Conversion conversion;
};

constexpr char16_t kSectionSign = u'\u00A7';

// Indexed by CipherFormat.
const Method kFormats[] = {
    {u"$", &EncryptWith<DesEde2Cipher<HMAC<SHA1>>>, &DesEde2Cipher<HMAC<SHA1>>::Decrypt, Conversion::kUtf8},
    {u"\u00A71", &EncryptWith<DesEde2Cipher<void>>, &DesEde2Cipher<void>::Decrypt, Conversion::kUtf8},
    {u"\u00A72", &EncryptWith<Aes256Cipher<HMAC<SHA256>>>, &Aes256Cipher<HMAC<SHA256>>::Decrypt, Conversion::kUtf8},
    {u"\u00A73", &EncryptWith<Aes256Cipher<void>>, &Aes256Cipher<void>::Decrypt, Conversion::kUtf8},
    {u"\u00A74", &EncryptWith<Aes128Cipher<HMAC<SHA256>>>, &Aes128Cipher<HMAC<SHA256>>::Decrypt, Conversion::kUtf8},
    {u"\u00A75", &EncryptWith<Aes128Cipher<void>>, &Aes128Cipher<void>::Decrypt, Conversion::kUtf8},
};
// EncryptString indexes only kFormats, so this form and the next are reached only through
// MethodOf.
const Method kHashForm{u"#", nullptr, &DesEde2Cipher<HMAC<SHA1>>::Decrypt, Conversion::kByteWise};
const Method kUnmarkedForm{u"", nullptr, &Aes128Cipher<HMAC<SHA256>>::Decrypt, Conversion::kByteWise};

// Checked in order: '#', '$', then the section sign with a digit from '1' to '5', which indexes
// kFormats, so "§4" gives kFormats[4]. "§0", "§6" or a lone section sign fall through to the
// unmarked form, where HexDecode skips the section sign as a non-digit.
const Method& MethodOf(std::u16string_view text) {
  if (text.starts_with(u'#')) return kHashForm;
  if (text.starts_with(u'$')) return kFormats[0];
  if (text.size() >= 2 && text[0] == kSectionSign && text[1] >= u'1' && text[1] <= u'5') {
    return kFormats[text[1] - u'0'];
  }
  return kUnmarkedForm;
}

// Encryption and decryption must use the same conversion, because any character above U+007F gives
// different bytes in UTF-8 than as a single byte.
std::string ToBytes(std::u16string_view text, Conversion conversion) {
  return conversion == Conversion::kUtf8 ? WideToUtf8(text) : NarrowLatin1(text);
}

// The library takes the passphrase as a NUL-terminated string.
std::string PassphraseBytes(std::u16string_view passphrase, Conversion conversion) {
  std::string bytes = ToBytes(passphrase, conversion);
  // Cuts at the first NUL: a passphrase "ab\0cd" derives its keys from "ab" alone.
  bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  return bytes;
}

// Appends `bytes` as the library's hexadecimal encoder writes them (upper case, two digits per byte, no
// grouping, no separator), straight into the wide result: the encoder's byte-by-byte filter chain costs
// about a third of a whole encryption with the 200-iteration parameter sets.
void AppendHex(std::string_view bytes, std::u16string& out) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  out.reserve(out.size() + 2 * bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    // Example: byte 0x3F appends '3' and then 'F'.
    out.push_back(kDigits[value >> 4]);
    out.push_back(kDigits[value & 0x0F]);
  }
}

// Reads hexadecimal digits as the library's decoder does: digits of either case, every other character
// skipped, two digits to a byte, a last odd digit dropped. Direct, like AppendHex: the decoder's byte-by-byte
// filter chain costs a good part of a whole decryption with the 200-iteration parameter sets.
std::string HexDecode(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // `high` holds the pending first digit of a pair, or -1 when there is none. For example, "a-B1"
  // decodes to the single byte 0xAB, and the trailing '1' is dropped.
  int high = -1;
  for (const char c : hex) {
    int value;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | value));
      high = -1;
    }
  }
  return bytes;
}

std::string ToByteString(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace

std::u16string EncryptString(std::u16string_view text, std::u16string_view passphrase, CipherFormat format) {
  try {
    const auto index = static_cast<int>(format);
    // An out-of-range format, such as a CipherFormat cast from 6, yields the empty string instead
    // of reading past the table.
    if (index < 0 || index >= static_cast<int>(std::size(kFormats))) return {};
    const Method& method = kFormats[index];
    const std::string cipher =
        method.encrypt(PassphraseBytes(passphrase, method.conversion), ToBytes(text, method.conversion));
    // An empty cipher text counts as failure, so a bare marker is never returned.
    if (cipher.empty()) return {};
    std::u16string result(method.marker);
    AppendHex(cipher, result);
    return result;
  } catch (...) {
    return {};
  }
}

std::u16string DecryptString(std::u16string_view text, std::u16string_view passphrase) {
  if (text.empty()) return {};
  try {
    const Method& method = MethodOf(text);
    // Removes exactly the marker that MethodOf matched: 0, 1 or 2 code units.
    const std::u16string_view hex = text.substr(method.marker.size());
    const std::optional<std::string> plain =
        method.decrypt(PassphraseBytes(passphrase, method.conversion), HexDecode(ToBytes(hex, method.conversion)));
    // Too-short input, a failed key check, bad padding and a bad MAC all give nullopt, and all end
    // as the empty string, which a caller cannot tell apart from an encrypted empty text.
    if (!plain) return {};
    return method.conversion == Conversion::kUtf8 ? Utf8ToWide(std::string_view(*plain)) : WidenLatin1(*plain);
  } catch (...) {
    return {};
  }
}

std::string EncryptString(const char* text, const char* passphrase, CipherFormat format) {
  try {
    // Each byte becomes one code unit, so for the marked formats a two-byte UTF-8 character in the
    // passphrase becomes two code units and then four UTF-8 bytes.
    return NarrowLatin1(EncryptString(WidenLatin1(ToByteString(text)), WidenLatin1(ToByteString(passphrase)), format));
  } catch (...) {
    return {};
  }
}

std::string DecryptString(const char* text, const char* passphrase) {
  try {
    return NarrowLatin1(DecryptString(WidenLatin1(ToByteString(text)), WidenLatin1(ToByteString(passphrase))));
  } catch (...) {
    return {};
  }
}

void EncryptStringInPlace(std::u16string& text, std::u16string_view passphrase, CipherFormat format) {
  // On any failure the text is replaced by the empty string, so the original is lost; the same
  // holds for the other in-place forms.
  text = EncryptString(std::u16string_view(text), passphrase, format);
}

void EncryptStringInPlace(std::string& text, const char* passphrase, CipherFormat format) {
  text = EncryptString(text.c_str(), passphrase, format);
}

void DecryptStringInPlace(std::u16string& text, std::u16string_view passphrase) {
  text = DecryptString(std::u16string_view(text), passphrase);
}

void DecryptStringInPlace(std::string& text, const char* passphrase) { text = DecryptString(text.c_str(), passphrase); }

}  // namespace vostrel
