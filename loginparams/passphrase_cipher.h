#pragma once
// Passphrase encryption of whole texts, used by the record's XML operations to protect the document.
//
// A cipher text is a marker followed by upper-case hexadecimal digits, two per byte of the password-based
// encryptor's output. Markers: "$" for format 0, the section sign U+00A7 plus the format digit for 1 to 5.
// The marked formats encrypt the UTF-8 form of the text and the passphrase (each ending at its first NUL).
// Decryption also reads two forms that nothing writes any more, both byte-wise (one byte per code unit):
// "#" (triple DES with a MAC) and the unmarked whole-text form (AES-128, 2500 iterations, with a MAC).
//
// The byte-string forms take NUL-terminated texts (null reads as empty), widen every byte to the code unit
// of the same value (Latin-1), call the wide form and narrow the result back: same length, each code unit
// up to 255 becomes that byte; from the first code unit above 255 on, the result holds NUL bytes. In byte
// strings the section sign is the single byte 0xA7.
//
// Every failure (unknown format, wrong passphrase, damaged cipher text, any error of the cryptographic
// library) gives the empty string. Nothing throws out of these functions.

#include <string>
#include <string_view>

namespace vostrel {

enum class CipherFormat : int {
  DesEde2WithMac = 0,  // "$":  DES-EDE2, SHA-1, HMAC-SHA-1, 200 iterations
  DesEde2 = 1,         // "§1": DES-EDE2, SHA-1, no MAC, 200 iterations
  Aes256WithMac = 2,   // "§2": AES-256, SHA-256, HMAC-SHA-256, 200 iterations (what the record writes)
  Aes256 = 3,          // "§3": AES-256, SHA-256, no MAC, 200 iterations
  Aes128WithMac = 4,   // "§4": AES-128, SHA-256, HMAC-SHA-256, 2500 iterations
  Aes128 = 5,          // "§5": AES-128, SHA-256, no MAC, 2500 iterations
};

std::u16string EncryptString(std::u16string_view text, std::u16string_view passphrase, CipherFormat format);
std::string EncryptString(const char* text, const char* passphrase, CipherFormat format);

// Chooses the method by the marker; the empty text gives the empty text without any cryptographic work.
std::u16string DecryptString(std::u16string_view text, std::u16string_view passphrase);
std::string DecryptString(const char* text, const char* passphrase);

// Replace `text` by the result of the functions above.
void EncryptStringInPlace(std::u16string& text, std::u16string_view passphrase, CipherFormat format);
void EncryptStringInPlace(std::string& text, const char* passphrase, CipherFormat format);
void DecryptStringInPlace(std::u16string& text, std::u16string_view passphrase);
void DecryptStringInPlace(std::string& text, const char* passphrase);

}  // namespace vostrel
