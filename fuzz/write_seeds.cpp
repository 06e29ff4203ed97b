// Writes the seed corpora of the fuzz targets: record documents, and cipher texts of them in every form
// that DecryptString reads. Usage: fuzz_write_seeds <corpus folder>, normally fuzz/corpus.

#include <cryptopp/default.h>
#include <cryptopp/hex.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loginparams/login_params.h"
#include "loginparams/passphrase_cipher.h"
#include "tests/support/example_record.h"

namespace vostrel {

namespace {

using namespace std::string_literals;

// This must match the fixed passphrase of the decrypting targets, so that their seeds decrypt.
constexpr const char* kPassphrase = "fuzz passphrase";

// What the reader tolerates: other order, white space, comments, CDATA, unknown elements and attributes,
// references, empty elements, numbers with signs and overflow.
constexpr std::string_view kTolerant =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!-- published -->\n"
    "<VostrelLoginParams Other=\"x\" Version=\"1.0\">\n"
    "  <ServerPort> +8080x</ServerPort>\n  <Unknown><Nested/></Unknown>\n"
    "  <ServerName>srv01</ServerName><ServerName>second</ServerName>\n"
    "  <AuthenticationName>J\xC3\xBCrgen &lt;&amp;&gt; a  b &#x0A;&#x09;&#x20;</AuthenticationName>\n"
    "  <AuthenticationPassword><![CDATA[p<a>ss]]></AuthenticationPassword>\n"
    "  <ComputerName><!-- no value --></ComputerName>\n  <DomainName/>\n"
    "  <HostLocation>-2147483649</HostLocation><SSLMode>99999999999</SSLMode><LumacordMode>abc</LumacordMode>\n"
    "  <LumacordVennetID>&#x1D11E;&#xFFFF;&#0;&quot;&apos;</LumacordVennetID>\n"
    "  <LumacordController>\xF0\x9D\x84\x9E \xFF\xC0\x80</LumacordController>\n"
    "</VostrelLoginParams>\n";

// Documents that must not be read: wrong version forms, wrong root, broken syntax.
const std::vector<std::pair<std::string, std::string>> kRejected = {
    {"version_100", "<?xml version=\"1.0\" ?><VostrelLoginParams Version=\"1.00\"></VostrelLoginParams>"},
    {"version_space", "<VostrelLoginParams Version=\" 1.0\"><ServerName>s</ServerName></VostrelLoginParams>"},
    {"other_root", "<LoginParams Version=\"1.0\"><ServerName>s</ServerName></LoginParams>"},
    {"unclosed", "<VostrelLoginParams Version=\"1.0\"><ServerName>s</VostrelLoginParams"},
    {"bom", "\xEF\xBB\xBF<VostrelLoginParams Version=\"1.0\"><!DOCTYPE x><?pi?></VostrelLoginParams>"},
};

// Creates the target's folder on demand and writes the bytes in binary mode, so embedded NULs and
// line feeds are kept as given.
void Write(const std::filesystem::path& file, std::string_view content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Encrypts `message` with a Crypto++ passphrase encryptor and hex-encodes the result in uppercase.
// The source pumps everything at construction and owns the filter chain it is given, so nothing
// here is deleted by hand.
template <class Encryptor>
std::string LibraryHex(std::string_view message) {
  std::string hex;
  CryptoPP::StringSource source(
      reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(), true,
      new Encryptor(kPassphrase, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true)));
  return hex;
}

// The cipher texts of `document` in every form, named by form.
std::vector<std::pair<std::string, std::string>> CipherTexts(const std::string& document) {
  std::vector<std::pair<std::string, std::string>> texts;
  // Formats 0 to 5 go through EncryptString, then the library makes two more forms directly: the
  // legacy encryptor behind a '#' mark and the default encryptor unmarked, eight texts in all.
  for (int format = 0; format <= 5; ++format) {
    texts.emplace_back("format" + std::to_string(format),
                       EncryptString(document.c_str(), kPassphrase, static_cast<CipherFormat>(format)));
  }
  texts.emplace_back("hash_form", "#" + LibraryHex<CryptoPP::LegacyEncryptorWithMAC>(document));
  texts.emplace_back("unmarked_form", LibraryHex<CryptoPP::DefaultEncryptorWithMAC>(document));
  return texts;
}

// Follows each byte with a zero byte, so a byte below 0x80 becomes the same UTF-16LE code unit,
// and the byte 0xA7 becomes U+00A7, which the wide target's mark check looks for.
std::string Utf16Le(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc != 2) {
    std::fputs("usage: fuzz_write_seeds <corpus folder>\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];

  const auto fromXml = root / "fuzz_from_xml";
  Write(fromXml / "example.xml", kExampleRecordDocument);
  Write(fromXml / "tolerant.xml", kTolerant);
  for (const auto& [name, text] : kRejected) Write(fromXml / (name + ".xml"), text);

  VostrelLoginParams record;
  // The tolerant document is read without a passphrase, then written again with the passphrase,
  // which gives the passphrase target a seed in the form ToXml writes with that passphrase.
  record.FromXml(std::string(kTolerant).c_str(), "");
  std::string written;
  record.ToXml(written, kPassphrase);

  const auto withPassphrase = root / "fuzz_from_xml_passphrase";
  for (const auto& [name, text] : CipherTexts(std::string(kExampleRecordDocument))) {
    Write(withPassphrase / ("example_" + name), text);
  }
  Write(withPassphrase / "tolerant_written", written);
  Write(withPassphrase / "plain_example.xml", kExampleRecordDocument);

  // Mode byte: bit 0 the wide form (UTF-16LE), bit 1 the passphrase in the input.
  const auto decrypt = root / "fuzz_decrypt_string";
  for (const auto& [name, text] : CipherTexts("<a>caf\xC3\xA9</a>")) {
    // The `s` suffix keeps the leading NUL mode byte, where a plain literal would end at it. Modes
    // 0, 1 and 2 choose the byte form, the wide form and the passphrase in the input, which the
    // target splits off at the line feed.
    Write(decrypt / ("bytes_" + name), "\x00"s + text);
    Write(decrypt / ("wide_" + name), "\x01"s + Utf16Le(text));
    Write(decrypt / ("passphrase_" + name), "\x02"s + kPassphrase + "\n" + text);
  }
  // The literal is split after "\xA7" because a following 7 would otherwise be read as part of the
  // hex escape.
  Write(decrypt / "section_seven",
        "\x00\xA7"
        "7"
        "00112233445566778899AABBCCDDEEFF"s);
  // The plain document, unencrypted, goes through the byte form.
  Write(decrypt / "plain_example", "\x00"s + std::string(kExampleRecordDocument));
  return 0;
}
