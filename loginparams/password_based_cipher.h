#pragma once
// Password-based encryption, with or without a message authentication code, in the byte layout of the
// cryptographic library's password-based data encryptors. The library ships those only for two parameter
// sets; this template builds the same construction for any set on the library's primitives.
//
// Output layout:
//   salt (SaltLength bytes)
//   CBC encryption with PKCS #7 padding, under the key and IV stretched from passphrase + salt, of:
//     key check: the first BlockSize bytes of Hash(passphrase + salt)
//     the message
//     with a MAC only: Mac(message), keyed with the passphrase stretched once to 16 bytes
//
// Stretching (the library calls it "mashing") produces n bytes from an input: block i (counted in bytes,
// i = 0, D, 2D, ...) of the first round is Hash(i as 2 big-endian bytes + input); every further round
// hashes the whole previous output, rounded up to whole digests, the same way.

#include <cryptopp/cryptlib.h>
#include <cryptopp/filters.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/system_info.h"

namespace vostrel {

namespace passphrase_cipher_detail {

inline const CryptoPP::byte* Bytes(std::string_view text) {
  return reinterpret_cast<const CryptoPP::byte*>(text.data());
}

// Fills `out` from the system's random source. The system's own call first: the library's generator opens,
// reads and closes /dev/urandom on every call, which costs several percent of a whole encryption with the
// 200-iteration parameter sets. The library's generator stays as the fallback, on a system too old for
// that call.
inline void FillRandom(CryptoPP::byte* out, std::size_t size) {
  if (platform::FillRandomBytes(out, size)) return;
  CryptoPP::OS_GenerateRandomBlock(false, out, size);
}

// Stretches `input` to `out_length` bytes with `rounds` rounds of Hash (see the file comment).
template <class Hash>
CryptoPP::SecByteBlock Stretch(const CryptoPP::byte* input, std::size_t input_length, std::size_t out_length,
                               unsigned rounds) {
  constexpr std::size_t kDigest = Hash::DIGESTSIZE;
  const std::size_t rounded = (out_length + kDigest - 1) / kDigest * kDigest;
  CryptoPP::SecByteBlock current(rounded);
  CryptoPP::SecByteBlock previous(rounded);
  Hash hash;
  const auto hash_blocks = [&](const CryptoPP::byte* in, std::size_t in_length, std::size_t up_to) {
    for (std::size_t i = 0; i < up_to; i += kDigest) {
      const CryptoPP::byte counter[2] = {static_cast<CryptoPP::byte>(i >> 8), static_cast<CryptoPP::byte>(i)};
      hash.Update(counter, sizeof counter);
      hash.Update(in, in_length);
      hash.Final(current.data() + i);
    }
  };
  hash_blocks(input, input_length, out_length);
  for (unsigned round = 1; round < rounds; ++round) {
    previous.Assign(current);
    hash_blocks(previous.data(), previous.size(), rounded);
  }
  current.resize(out_length);
  return current;
}

}  // namespace passphrase_cipher_detail

// Mac is the message authentication code (for example HMAC<SHA256>), or void for none.
template <class BlockCipher, class Hash, class Mac, unsigned BlockSize, unsigned KeyLength, unsigned DigestSize,
          unsigned SaltLength, unsigned Iterations>
class PasswordBasedCipher {
 public:
  static_assert(BlockSize == BlockCipher::BLOCKSIZE, "block size of the cipher");
  static_assert(DigestSize == Hash::DIGESTSIZE, "digest size of the hash");
  static_assert(BlockSize <= DigestSize, "the key check is a prefix of one digest");
  static_assert(SaltLength > 0 && Iterations > 0, "salt and key stretching are required");
  static_assert(KeyLength + BlockSize < 0x10000, "the stretching counter has two bytes");

  static constexpr std::size_t kMacKeyLength = 16;

  // Encrypts `message` with the given salt, which must hold SaltLength bytes (otherwise the result is
  // empty). May throw the library's exceptions.
  static std::string Encrypt(std::string_view passphrase, std::string_view message, std::string_view salt) {
    if (salt.size() != SaltLength) return {};
    const CryptoPP::SecByteBlock check = KeyCheck(passphrase, salt);
    const CryptoPP::SecByteBlock key_iv = KeyAndIv(passphrase, salt);
    typename CryptoPP::CBC_Mode<BlockCipher>::Encryption cipher(key_iv.data(), KeyLength, key_iv.data() + KeyLength);

    std::string out(salt);
    CryptoPP::StreamTransformationFilter filter(cipher, new CryptoPP::StringSink(out),
                                                CryptoPP::StreamTransformationFilter::PKCS_PADDING);
    filter.Put(check.data(), BlockSize);
    filter.Put(passphrase_cipher_detail::Bytes(message), message.size());
    if constexpr (!std::is_void_v<Mac>) {
      CryptoPP::SecByteBlock tag(Mac::DIGESTSIZE);
      NewMac(passphrase).CalculateDigest(tag.data(), passphrase_cipher_detail::Bytes(message), message.size());
      filter.Put(tag.data(), tag.size());
    }
    filter.MessageEnd();
    return out;
  }

  // Encrypts `message` with a fresh random salt. May throw the library's exceptions.
  static std::string Encrypt(std::string_view passphrase, std::string_view message) {
    CryptoPP::byte salt[SaltLength];
    passphrase_cipher_detail::FillRandom(salt, sizeof salt);
    return Encrypt(passphrase, message, std::string_view(reinterpret_cast<const char*>(salt), sizeof salt));
  }

  // The message, or nothing when the cipher text is too short, the passphrase fails the key check, the
  // padding is damaged or the MAC does not match. May throw only when resources fail.
  static std::optional<std::string> Decrypt(std::string_view passphrase, std::string_view cipher_text) {
    using passphrase_cipher_detail::Bytes;
    if (cipher_text.size() < SaltLength + BlockSize) return std::nullopt;
    const std::string_view salt = cipher_text.substr(0, SaltLength);
    const std::string_view body = cipher_text.substr(SaltLength);
    // The padding adds one to BlockSize bytes, so the body holds the key check and at least one block more.
    if (body.size() % BlockSize != 0 || body.size() < 2 * std::size_t{BlockSize}) return std::nullopt;

    const CryptoPP::SecByteBlock expected = KeyCheck(passphrase, salt);
    const CryptoPP::SecByteBlock key_iv = KeyAndIv(passphrase, salt);
    typename CryptoPP::CBC_Mode<BlockCipher>::Decryption cipher(key_iv.data(), KeyLength, key_iv.data() + KeyLength);

    // The key check first: a wrong passphrase costs no decryption of the message.
    CryptoPP::SecByteBlock check(BlockSize);
    cipher.ProcessData(check.data(), Bytes(body), BlockSize);
    if (!CryptoPP::VerifyBufsEqual(check.data(), expected.data(), BlockSize)) return std::nullopt;

    std::string plain(body.size() - BlockSize, '\0');
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte*>(plain.data()), Bytes(body) + BlockSize, plain.size());
    const auto pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > BlockSize) return std::nullopt;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i) {
      if (static_cast<unsigned char>(plain[i]) != pad) return std::nullopt;
    }
    plain.resize(plain.size() - pad);

    if constexpr (!std::is_void_v<Mac>) {
      if (plain.size() < Mac::DIGESTSIZE) return std::nullopt;
      const std::size_t message_length = plain.size() - Mac::DIGESTSIZE;
      if (!NewMac(passphrase).VerifyDigest(Bytes(plain) + message_length, Bytes(plain), message_length)) {
        return std::nullopt;
      }
      plain.resize(message_length);
    }
    return plain;
  }

 private:
  static CryptoPP::SecByteBlock KeyCheck(std::string_view passphrase, std::string_view salt) {
    CryptoPP::SecByteBlock digest(DigestSize);
    Hash hash;
    hash.Update(passphrase_cipher_detail::Bytes(passphrase), passphrase.size());
    hash.Update(passphrase_cipher_detail::Bytes(salt), salt.size());
    hash.Final(digest.data());
    return digest;
  }

  // KeyLength bytes of key followed by BlockSize bytes of IV.
  static CryptoPP::SecByteBlock KeyAndIv(std::string_view passphrase, std::string_view salt) {
    CryptoPP::SecByteBlock input(passphrase.size() + salt.size());
    std::copy(passphrase.begin(), passphrase.end(), input.begin());
    std::copy(salt.begin(), salt.end(), input.begin() + passphrase.size());
    return passphrase_cipher_detail::Stretch<Hash>(input.data(), input.size(), KeyLength + BlockSize, Iterations);
  }

  // The MAC is encrypted along with the message, so its key is stretched only once.
  template <class M = Mac>
  static M NewMac(std::string_view passphrase) {
    const CryptoPP::SecByteBlock key = passphrase_cipher_detail::Stretch<Hash>(
        passphrase_cipher_detail::Bytes(passphrase), passphrase.size(), kMacKeyLength, 1);
    return M(key.data(), key.size());
  }
};

}  // namespace vostrel
