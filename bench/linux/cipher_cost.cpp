/*
 * Times EncryptString and DecryptString of the sample record for four cipher formats against the
 * Crypto++ chain that does the same work by hand, and appends one result row per format and
 * direction. Each pair of calls goes through Compare, which alternates them and keeps their
 * medians, and Row turns the two medians into a row judged against kTargetRatio. After the four
 * formats, two cipher texts made directly by the bare chain, one prefixed with "#" and one
 * unmarked, are timed through DecryptString to check that it reads those forms.
 */
#include "cipher_cost.h"

#include <cryptopp/default.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <cstdio>
#include <functional>
#include <string>

#include "loginparams/passphrase_cipher.h"
#include "sample_record.h"
#include "textutil/utf_convert.h"
#include "timing.h"

namespace vostrel {

namespace {

// A row passes when our median is at most 5 % above the bare one: 105.0 us against 100.0 us gives
// a ratio of 1.05, which passes.
constexpr double kTargetRatio = 1.05;
const char kPassphrase[] = "correct horse battery staple";

template <class Encryptor>
std::string BareEncrypt(const std::string& message) {
  std::string hex;
  // With pumpAll true the source runs the whole chain inside its constructor, so hex is filled
  // before the return; the source takes ownership of the filters handed to it with new.
  CryptoPP::StringSource source(message, true,
                                new Encryptor(kPassphrase, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex))));
  return hex;
}

template <class Decryptor>
std::string BareDecrypt(const std::string& hex) {
  std::string plain;
  // The true makes the decryptor throw when its check fails rather than quietly yield nothing.
  CryptoPP::StringSource source(
      hex, true, new CryptoPP::HexDecoder(new Decryptor(kPassphrase, new CryptoPP::StringSink(plain), true)));
  return plain;
}

// Medians of `rounds` calls of each, alternating call by call so that a change of the machine's load hits
// both alike. False when either gives a wrong result.
bool Compare(int rounds, const std::function<bool()>& ours, const std::function<bool()>& bare, double& ours_us,
             double& bare_us) {
  std::vector<std::int64_t> ours_ns, bare_ns;
  // Five extra rounds run first as warm-up, timed but dropped: rounds 20 gives 25 pairs of calls
  // and 20 samples per side. A false from either call ends the whole measurement at once.
  for (int i = 0; i < rounds + 5; ++i) {
    std::int64_t start = NowNs();
    if (!ours()) return false;
    const std::int64_t ours_time = NowNs() - start;
    start = NowNs();
    if (!bare()) return false;
    const std::int64_t bare_time = NowNs() - start;
    if (i < 5) continue;  // warm-up
    ours_ns.push_back(ours_time);
    bare_ns.push_back(bare_time);
  }
  ours_us = QuantileUs(ours_ns, 0.5);
  bare_us = QuantileUs(bare_ns, 0.5);
  return true;
}

ResultRow Row(const std::string& figure, double ours_us, double bare_us) {
  ResultRow row;
  row.figure = figure;
  row.value = Fixed(ours_us, 1) + " us";
  row.baseline = Fixed(bare_us, 1) + " us";
  row.ratio = ours_us / bare_us;
  row.target = "<= " + Fixed(kTargetRatio, 2) + "x";
  row.pass = row.ratio <= kTargetRatio;
  return row;
}

struct Format {
  CipherFormat format;
  const char* name;
  std::function<std::string(const std::string&)> bare_encrypt;
  std::function<std::string(const std::string&)> bare_decrypt;
  int rounds;
};

}  // namespace

bool MeasureCipherCost(double rounds_scale, std::vector<ResultRow>& rows) {
  using namespace CryptoPP;
  const std::string message = SampleRecordDocument(0);
  const std::u16string wide_message = Utf8ToWide(message);
  const std::u16string wide_passphrase = Utf8ToWide(kPassphrase);
  // Never fewer than 20 rounds: with rounds_scale 0.01, 1000 becomes 10 and is raised to 20.
  const auto scaled = [&](int rounds) { return std::max(20, static_cast<int>(rounds * rounds_scale)); };

  const Format formats[] = {
      {CipherFormat::DesEde2WithMac, "format 0 (Legacy*WithMAC)", BareEncrypt<LegacyEncryptorWithMAC>,
       BareDecrypt<LegacyDecryptorWithMAC>, scaled(1000)},
      {CipherFormat::DesEde2, "format 1 (Legacy*)", BareEncrypt<LegacyEncryptor>, BareDecrypt<LegacyDecryptor>,
       scaled(1000)},
      {CipherFormat::Aes128WithMac, "format 4 (Default*WithMAC)", BareEncrypt<DefaultEncryptorWithMAC>,
       BareDecrypt<DefaultDecryptorWithMAC>, scaled(400)},
      {CipherFormat::Aes128, "format 5 (Default*)", BareEncrypt<DefaultEncryptor>, BareDecrypt<DefaultDecryptor>,
       scaled(400)},
  };
  for (const Format& f : formats) {
    double ours_us = 0, bare_us = 0;
    const bool encrypt_ok = Compare(
        f.rounds, [&] { return !EncryptString(wide_message, wide_passphrase, f.format).empty(); },
        [&] { return !f.bare_encrypt(message).empty(); }, ours_us, bare_us);
    if (!encrypt_ok) {
      std::fprintf(stderr, "EncryptString failed for %s\n", f.name);
      return false;
    }
    rows.push_back(Row(std::string("EncryptString ") + f.name, ours_us, bare_us));

    // Encrypted once, outside the timing, so that both decrypt sides read the same cipher text.
    const std::u16string cipher_text = EncryptString(wide_message, wide_passphrase, f.format);
    // Strips the format's leading marker so that the rest is the bare chain's hex: one character
    // when the text starts with '$', otherwise two. The bare decrypt then checks that this rest
    // decodes to the message.
    const std::size_t marker = cipher_text.starts_with(u'$') ? 1 : 2;
    const std::string hex = WideToUtf8(std::u16string_view(cipher_text).substr(marker));
    const bool decrypt_ok = Compare(
        f.rounds, [&] { return DecryptString(cipher_text, wide_passphrase) == wide_message; },
        [&] { return f.bare_decrypt(hex) == message; }, ours_us, bare_us);
    if (!decrypt_ok) {
      std::fprintf(stderr, "DecryptString failed for %s\n", f.name);
      return false;
    }
    rows.push_back(Row(std::string("DecryptString ") + f.name, ours_us, bare_us));
  }

  // The two forms that are only read, byte-wise: "#" and the unmarked whole text.
  struct ReadOnly {
    const char* name;
    std::string hex;
    std::u16string cipher_text;
    std::function<std::string(const std::string&)> bare_decrypt;
    int rounds;
  };
  ReadOnly read_only[] = {
      {"form \"#\" (Legacy*WithMAC)", BareEncrypt<LegacyEncryptorWithMAC>(message), u"",
       BareDecrypt<LegacyDecryptorWithMAC>, scaled(1000)},
      {"unmarked (Default*WithMAC)", BareEncrypt<DefaultEncryptorWithMAC>(message), u"",
       BareDecrypt<DefaultDecryptorWithMAC>, scaled(400)},
  };
  // cipher_text depends on hex, so it is filled only after the array exists; the first form
  // carries a "#" before the hex, and the second is the hex alone.
  read_only[0].cipher_text = u"#" + Utf8ToWide(read_only[0].hex);
  read_only[1].cipher_text = Utf8ToWide(read_only[1].hex);
  for (const ReadOnly& f : read_only) {
    double ours_us = 0, bare_us = 0;
    if (!Compare(
            f.rounds, [&] { return DecryptString(f.cipher_text, wide_passphrase) == wide_message; },
            [&] { return f.bare_decrypt(f.hex) == message; }, ours_us, bare_us)) {
      std::fprintf(stderr, "DecryptString failed for %s\n", f.name);
      return false;
    }
    rows.push_back(Row(std::string("DecryptString ") + f.name, ours_us, bare_us));
  }
  return true;
}

}  // namespace vostrel
