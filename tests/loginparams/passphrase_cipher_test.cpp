#include "loginparams/passphrase_cipher.h"

#include <cryptopp/default.h>
#include <cryptopp/hex.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loginparams/latin1_text.h"
#include "loginparams/password_based_cipher.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------------------
// The password-based construction against the library's own classes, for every parameter set it ships.

template <class Ours_, class LibraryEncryptor_, class LibraryDecryptor_, bool kHasMac_>
struct ParameterSet {
  using Ours = Ours_;
  using LibraryEncryptor = LibraryEncryptor_;
  using LibraryDecryptor = LibraryDecryptor_;
  static constexpr bool kHasMac = kHasMac_;
};

// Each set is a type of its own rather than an alias, so that a case's name shows the set's short name.
struct LegacySet : ParameterSet<PasswordBasedCipher<CryptoPP::DES_EDE2, CryptoPP::SHA1, void, 8, 16, 20, 8, 200>,
                                CryptoPP::LegacyEncryptor, CryptoPP::LegacyDecryptor, false> {};
struct LegacyMacSet
    : ParameterSet<
          PasswordBasedCipher<CryptoPP::DES_EDE2, CryptoPP::SHA1, CryptoPP::HMAC<CryptoPP::SHA1>, 8, 16, 20, 8, 200>,
          CryptoPP::LegacyEncryptorWithMAC, CryptoPP::LegacyDecryptorWithMAC, true> {};
struct DefaultSet : ParameterSet<PasswordBasedCipher<CryptoPP::Rijndael, CryptoPP::SHA256, void, 16, 16, 32, 8, 2500>,
                                 CryptoPP::DefaultEncryptor, CryptoPP::DefaultDecryptor, false> {};
struct DefaultMacSet : ParameterSet<PasswordBasedCipher<CryptoPP::Rijndael, CryptoPP::SHA256,
                                                        CryptoPP::HMAC<CryptoPP::SHA256>, 16, 16, 32, 8, 2500>,
                                    CryptoPP::DefaultEncryptorWithMAC, CryptoPP::DefaultDecryptorWithMAC, true> {};

const CryptoPP::byte* Bytes(std::string_view text) { return reinterpret_cast<const CryptoPP::byte*>(text.data()); }

template <class Encryptor>
std::string LibraryEncrypt(std::string_view passphrase, std::string_view message) {
  std::string out;
  CryptoPP::StringSource source(Bytes(message), message.size(), true,
                                new Encryptor(Bytes(passphrase), passphrase.size(), new CryptoPP::StringSink(out)));
  return out;
}

template <class Decryptor>
std::optional<std::string> LibraryDecrypt(std::string_view passphrase, std::string_view cipher_text) {
  std::string out;
  try {
    CryptoPP::StringSource source(
        Bytes(cipher_text), cipher_text.size(), true,
        new Decryptor(Bytes(passphrase), passphrase.size(), new CryptoPP::StringSink(out), true));
  } catch (const CryptoPP::Exception&) {
    return std::nullopt;
  }
  return out;
}

std::string HexOf(std::string_view bytes) {
  std::string hex;
  CryptoPP::StringSource source(Bytes(bytes), bytes.size(), true,
                                new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
  return hex;
}

std::string BytesOfHex(std::string_view hex) {
  std::string bytes;
  CryptoPP::StringSource source(Bytes(hex), hex.size(), true,
                                new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
  return bytes;
}

// Lengths around the block sizes (7, 8, 16, 31, 32), binary bytes, and a document-sized text.
const std::vector<std::string> kMessages = {
    ""s,
    "x"s,
    "1234567"s,
    "12345678"s,
    "0123456789abcdef"s,
    "\x00\x01\xFF\x80 binary \x00"s,
    std::string(31, 'a'),
    std::string(32, 'b'),
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><VostrelLoginParams Version=\"1.0\"><AuthenticationName>"
    "J\xC3\xBCrgen</AuthenticationName><ServerPort>7220</ServerPort></VostrelLoginParams>"s,
};
const std::vector<std::string> kPassphrases = {""s, "secret"s, "p\xC3\xA4ss w\xC3\xB6rd"s, std::string(100, 'k')};

template <class Set>
class PasswordBasedCipherTest : public ::testing::Test {
 protected:
  using Ours = typename Set::Ours;
  static constexpr std::size_t kSaltLength = 8;
  static constexpr std::size_t kBlockSize = Set::LibraryEncryptor::BLOCKSIZE;
};

// Without a name generator: ctest's discovery names each case after the set's type ("...<...::LegacySet>").
using ParameterSets = ::testing::Types<LegacySet, LegacyMacSet, DefaultSet, DefaultMacSet>;
TYPED_TEST_SUITE(PasswordBasedCipherTest, ParameterSets);

TYPED_TEST(PasswordBasedCipherTest, LibraryDecryptsOurOutput) {
  for (const auto& passphrase : kPassphrases) {
    for (const auto& message : kMessages) {
      const std::string cipher_text = TestFixture::Ours::Encrypt(passphrase, message);
      EXPECT_EQ(LibraryDecrypt<typename TypeParam::LibraryDecryptor>(passphrase, cipher_text), message)
          << "passphrase " << passphrase << ", message " << HexOf(message);
    }
  }
}

TYPED_TEST(PasswordBasedCipherTest, WeReadLibraryOutputAndMatchItByteForByte) {
  for (const auto& passphrase : kPassphrases) {
    for (const auto& message : kMessages) {
      const std::string library = LibraryEncrypt<typename TypeParam::LibraryEncryptor>(passphrase, message);
      EXPECT_EQ(TestFixture::Ours::Decrypt(passphrase, library), message)
          << "passphrase " << passphrase << ", message " << HexOf(message);
      // With the library's salt our encryptor must produce exactly the library's bytes.
      const std::string_view salt = std::string_view(library).substr(0, TestFixture::kSaltLength);
      EXPECT_EQ(HexOf(TestFixture::Ours::Encrypt(passphrase, message, salt)), HexOf(library))
          << "passphrase " << passphrase << ", message " << HexOf(message);
    }
  }
}

TYPED_TEST(PasswordBasedCipherTest, WrongPassphraseIsRejected) {
  const std::string cipher_text = TestFixture::Ours::Encrypt("secret", kMessages.back(), "saltsalt");
  ASSERT_EQ(TestFixture::Ours::Decrypt("secret", cipher_text), kMessages.back());
  for (const char* wrong : {"", "secre", "secret ", "Secret", "terces"}) {
    EXPECT_EQ(TestFixture::Ours::Decrypt(wrong, cipher_text), std::nullopt) << wrong;
  }
}

// With a MAC every byte is protected. Without one, the salt and the key check still are (a change there
// fails the key check), while a change in the message blocks may decrypt to garbage: nothing guards those.
TYPED_TEST(PasswordBasedCipherTest, FlippedByteIsRejected) {
  const std::string cipher_text = TestFixture::Ours::Encrypt("secret", kMessages.back(), "saltsalt");
  const std::size_t guarded =
      TypeParam::kHasMac ? cipher_text.size() : TestFixture::kSaltLength + TestFixture::kBlockSize;
  for (std::size_t i = 0; i < guarded; ++i) {
    for (const char mask : {'\x01', '\x80'}) {
      std::string damaged = cipher_text;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      EXPECT_EQ(TestFixture::Ours::Decrypt("secret", damaged), std::nullopt) << "byte " << i;
    }
  }
}

// Any shortening breaks the MAC. Without one, what is guaranteed is the rejection of a text too short for
// salt, key check and one padded block, and of a body that is not made of whole blocks.
TYPED_TEST(PasswordBasedCipherTest, TruncatedTextIsRejected) {
  const std::string cipher_text = TestFixture::Ours::Encrypt("secret", kMessages.back(), "saltsalt");
  const std::size_t minimum = TestFixture::kSaltLength + 2 * TestFixture::kBlockSize;
  for (std::size_t length = 0; length < cipher_text.size(); ++length) {
    const bool whole_blocks = (length - TestFixture::kSaltLength) % TestFixture::kBlockSize == 0;
    if (!TypeParam::kHasMac && length >= minimum && whole_blocks) continue;
    EXPECT_EQ(TestFixture::Ours::Decrypt("secret", cipher_text.substr(0, length)), std::nullopt) << "length " << length;
  }
}

// Without its padding block, a message of one whole block is read with that block as padding. It must be
// accepted exactly when it is valid PKCS #7 padding, as the library does.
// (With a MAC, the tag ends the padded text, so its last block cannot be chosen.)
template <class Set>
class UnauthenticatedCipherTest : public PasswordBasedCipherTest<Set> {};
using UnauthenticatedSets = ::testing::Types<LegacySet, DefaultSet>;
TYPED_TEST_SUITE(UnauthenticatedCipherTest, UnauthenticatedSets);

TYPED_TEST(UnauthenticatedCipherTest, PaddingIsCheckedLikeTheLibrary) {
  const std::size_t block_size = TestFixture::kBlockSize;
  const struct {
    std::string ending;
    bool valid;
  } endings[] = {
      {"\x01"s, true},  {"\x02\x02"s, true},  {std::string(block_size, static_cast<char>(block_size)), true},
      {"\x00"s, false}, {"\x01\x02"s, false}, {std::string(1, static_cast<char>(block_size + 1)), false},
  };
  for (const auto& row : endings) {
    const std::string block = std::string(block_size - row.ending.size(), 'a') + row.ending;
    std::string cipher_text = TestFixture::Ours::Encrypt("secret", block, "saltsalt");
    cipher_text.resize(cipher_text.size() - block_size);
    const auto ours = TestFixture::Ours::Decrypt("secret", cipher_text);
    EXPECT_EQ(ours.has_value(), row.valid) << HexOf(row.ending);
    EXPECT_EQ(ours, (LibraryDecrypt<typename TypeParam::LibraryDecryptor>("secret", cipher_text))) << HexOf(row.ending);
  }
}

TYPED_TEST(PasswordBasedCipherTest, SaltOfWrongLengthGivesEmpty) {
  EXPECT_EQ(TestFixture::Ours::Encrypt("secret", "text", "short"), "");
}

// ---------------------------------------------------------------------------------------------------------
// The helpers: formats, markers and text conversions.

const CipherFormat kWrittenFormats[] = {CipherFormat::DesEde2WithMac, CipherFormat::DesEde2,
                                        CipherFormat::Aes256WithMac,  CipherFormat::Aes256,
                                        CipherFormat::Aes128WithMac,  CipherFormat::Aes128};

std::u16string MarkerOf(CipherFormat format) {
  const int value = static_cast<int>(format);
  return value == 0 ? u"$" : u"\u00A7"s + static_cast<char16_t>(u'0' + value);
}

bool IsUpperHex(std::u16string_view text) {
  for (const char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

const std::u16string kXmlDocument =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><VostrelLoginParams Version=\"1.0\"><AuthenticationName>"
    u"J\u00FCrgen</AuthenticationName><AuthenticationPassword>p&amp;ss</AuthenticationPassword>"
    u"<ServerPort>7220</ServerPort></VostrelLoginParams>";

class CipherFormatTest : public ::testing::TestWithParam<CipherFormat> {};

std::string FormatName(const ::testing::TestParamInfo<CipherFormat>& info) {
  static const char* const kNames[] = {"DesEde2WithMac", "DesEde2",       "Aes256WithMac",
                                       "Aes256",         "Aes128WithMac", "Aes128"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AllFormats, CipherFormatTest, ::testing::ValuesIn(kWrittenFormats), FormatName);

TEST_P(CipherFormatTest, WideTextsRoundTrip) {
  const std::u16string texts[] = {u"", u"plain", u"Gr\u00FC\u00DFe, \u20AC and \U0001D11E", kXmlDocument};
  const std::u16string passphrases[] = {u"secret", u"P\u00E4ssw\u00F6rt \u20AC\U0001D11E", u""};
  for (const auto& passphrase : passphrases) {
    for (const auto& text : texts) {
      const std::u16string cipher_text = EncryptString(text, passphrase, GetParam());
      const std::u16string marker = MarkerOf(GetParam());
      ASSERT_TRUE(cipher_text.starts_with(marker)) << WideToUtf8(cipher_text);
      const std::u16string_view hex = std::u16string_view(cipher_text).substr(marker.size());
      // Even the empty text carries salt, key check and padding.
      EXPECT_FALSE(hex.empty());
      EXPECT_TRUE(IsUpperHex(hex) && hex.size() % 2 == 0) << WideToUtf8(cipher_text);
      EXPECT_EQ(DecryptString(cipher_text, passphrase), text) << WideToUtf8(text);
    }
  }
}

TEST_P(CipherFormatTest, ByteStringsRoundTrip) {
  const std::string texts[] = {"", "plain", "caf\xE9 \x80\xFF\x01", WideToUtf8(kXmlDocument)};
  const std::string passphrases[] = {"secret", "p\xE4ss \xFF", ""};
  const std::string marker = NarrowLatin1(MarkerOf(GetParam()));
  for (const auto& passphrase : passphrases) {
    for (const auto& text : texts) {
      const std::string cipher_text = EncryptString(text.c_str(), passphrase.c_str(), GetParam());
      ASSERT_TRUE(cipher_text.starts_with(marker)) << cipher_text;
      EXPECT_GT(cipher_text.size(), marker.size());
      EXPECT_EQ(DecryptString(cipher_text.c_str(), passphrase.c_str()), text) << HexOf(text);
    }
  }
}

TEST_P(CipherFormatTest, WrongPassphraseGivesEmpty) {
  const std::u16string wide = EncryptString(kXmlDocument, u"secret", GetParam());
  EXPECT_EQ(DecryptString(wide, u"Secret"), u"");
  EXPECT_EQ(DecryptString(wide, u""), u"");
  const std::string bytes = EncryptString("text", "secret", GetParam());
  EXPECT_EQ(DecryptString(bytes.c_str(), "secret!"), "");
}

TEST(PassphraseCipherTest, UnknownFormatGivesEmpty) {
  for (const int value : {6, -1}) {
    const auto format = static_cast<CipherFormat>(value);
    EXPECT_EQ(EncryptString(u"text", u"secret", format), u"") << value;
    EXPECT_EQ(EncryptString("text", "secret", format), "") << value;
    std::string in_place = "text";
    EncryptStringInPlace(in_place, "secret", format);
    EXPECT_EQ(in_place, "") << value;
  }
}

TEST(PassphraseCipherTest, Aes256WithMacCipherTextIsSectionSignTwoThenUpperHex) {
  const std::u16string wide = EncryptString(u"text", u"secret", CipherFormat::Aes256WithMac);
  ASSERT_TRUE(wide.starts_with(u"\u00A72"));
  EXPECT_TRUE(IsUpperHex(std::u16string_view(wide).substr(2)));
  const std::string bytes = EncryptString("text", "secret", CipherFormat::Aes256WithMac);
  ASSERT_TRUE(bytes.starts_with("\xA7\x32"));
  EXPECT_TRUE(IsUpperHex(WidenLatin1(std::string_view(bytes).substr(2))));
}

// A text that does not open with the passphrase gives the empty text, in the wide and in the byte forms.
TEST(PassphraseCipherTest, TextsThatDoNotOpenGiveEmpty) {
  const std::u16string sealed = EncryptString(kXmlDocument, u"secret", CipherFormat::Aes256WithMac);
  ASSERT_EQ(DecryptString(sealed, u"secret"), kXmlDocument);
  std::u16string flipped = sealed;
  flipped[sealed.size() / 2] = flipped[sealed.size() / 2] == u'0' ? u'1' : u'0';
  const struct {
    const char* label;
    std::u16string text;
  } wide_cases[] = {
      {"empty text", u""},
      {"a flipped digit", flipped},
      {"cut short", sealed.substr(0, sealed.size() - 2)},
      {"the format's mark alone", u"\u00A72"},
      {"no cipher text at all", u"$"},
      {"plain XML", kXmlDocument},
  };
  for (const auto& c : wide_cases) EXPECT_EQ(DecryptString(c.text, u"secret"), u"") << c.label;

  // An absent text or passphrase is the empty one: the empty text sealed without a passphrase opens with
  // the empty passphrase only, and to the empty text.
  const std::string sealed_empty = EncryptString(nullptr, nullptr, CipherFormat::Aes256WithMac);
  ASSERT_FALSE(sealed_empty.empty());
  const std::string xml = WideToUtf8(kXmlDocument);
  const struct {
    const char* label;
    const char* text;
    const char* passphrase;
  } byte_cases[] = {
      {"empty text", "", "secret"},
      {"absent text and passphrase", nullptr, nullptr},
      {"sealed empty text, empty passphrase", sealed_empty.c_str(), ""},
      {"sealed empty text, another passphrase", sealed_empty.c_str(), "x"},
      {"plain XML", xml.c_str(), "secret"},
  };
  for (const auto& c : byte_cases) EXPECT_EQ(DecryptString(c.text, c.passphrase), "") << c.label;
}

// Cipher texts that the library writes from raw bytes, as the forms that are only read hold them.
TEST(PassphraseCipherTest, ReadOnlyFormsReadByteWiseLibraryCipherTexts) {
  const std::string message = "caf\xE9 <x/> \xFF";
  const std::string passphrase = "p\xE4ss";
  const std::string legacy = "#" + HexOf(LibraryEncrypt<CryptoPP::LegacyEncryptorWithMAC>(passphrase, message));
  const std::string unmarked = HexOf(LibraryEncrypt<CryptoPP::DefaultEncryptorWithMAC>(passphrase, message));
  for (const std::string& cipher_text : {legacy, unmarked}) {
    EXPECT_EQ(DecryptString(WidenLatin1(cipher_text), WidenLatin1(passphrase)), u"caf\u00E9 <x/> \u00FF")
        << cipher_text;
    EXPECT_EQ(DecryptString(cipher_text.c_str(), passphrase.c_str()), message) << cipher_text;
    // The passphrase reaches the library byte-wise, not as UTF-8.
    EXPECT_EQ(DecryptString(cipher_text.c_str(), WideToUtf8(WidenLatin1(passphrase)).c_str()), "") << cipher_text;
  }
}

// The hexadecimal part reads as the library's decoder reads it: digits of either case, every other character
// skipped, a last odd digit dropped. A changed text decrypts, or fails, exactly as the library's chain does
// on the same text.
TEST(PassphraseCipherTest, HexPartReadsAsTheLibraryDecoderReadsIt) {
  const std::string message = "<a>text</a>";
  const std::string hex = HexOf(LibraryEncrypt<CryptoPP::LegacyEncryptorWithMAC>("pw", message));
  std::string lower = hex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string separated;
  for (std::size_t i = 0; i < hex.size(); ++i) separated += hex.substr(i, 1) + (i % 8 == 7 ? "\r\n" : " -:");
  const std::string variants[] = {
      hex,
      lower,
      separated,
      "xyz" + hex + "g\xC3\xA4#",
      hex + "A",                               // a last odd digit
      hex.substr(0, 5) + "F" + hex.substr(5),  // one digit more in the middle shifts every byte
      hex.substr(0, hex.size() - 1),           // one digit short
      hex.substr(0, hex.size() - 2),           // one byte short
      "",
  };
  for (const std::string& variant : variants) {
    const std::optional<std::string> library =
        LibraryDecrypt<CryptoPP::LegacyDecryptorWithMAC>("pw", BytesOfHex(variant));
    EXPECT_EQ(DecryptString(("$" + variant).c_str(), "pw"), library.value_or("")) << variant;
  }
}

// An unknown digit after the section sign is no marker: the whole text is read as the unmarked form.
TEST(PassphraseCipherTest, SectionSignWithUnknownDigitIsReadAsUnmarkedWholeText) {
  const std::u16string unmarked =
      WidenLatin1(HexOf(LibraryEncrypt<CryptoPP::DefaultEncryptorWithMAC>("secret", "<a/>")));
  ASSERT_EQ(DecryptString(unmarked, u"secret"), u"<a/>");
  // The section sign is no hexadecimal digit and is skipped, but the 7 shifts every byte.
  EXPECT_EQ(DecryptString(u"\u00A77" + unmarked, u"secret"), u"");
  EXPECT_EQ(DecryptString(("\xA7"
                           "7" +
                           NarrowLatin1(unmarked))
                              .c_str(),
                          "secret"),
            "");
}

struct LibraryFormat {
  CipherFormat format;
  std::string (*encrypt)(std::string_view passphrase, std::string_view message);
  std::optional<std::string> (*decrypt)(std::string_view passphrase, std::string_view cipher_text);
};

// The marked formats hand UTF-8 to the cryptography: our cipher texts open with the library's classes and
// the other way round, for the formats whose parameters the library ships.
TEST(PassphraseCipherTest, MarkedFormatsExchangeUtf8WithTheLibrary) {
  using namespace CryptoPP;
  const LibraryFormat formats[] = {
      {CipherFormat::DesEde2WithMac, &LibraryEncrypt<LegacyEncryptorWithMAC>, &LibraryDecrypt<LegacyDecryptorWithMAC>},
      {CipherFormat::DesEde2, &LibraryEncrypt<LegacyEncryptor>, &LibraryDecrypt<LegacyDecryptor>},
      {CipherFormat::Aes128WithMac, &LibraryEncrypt<DefaultEncryptorWithMAC>, &LibraryDecrypt<DefaultDecryptorWithMAC>},
      {CipherFormat::Aes128, &LibraryEncrypt<DefaultEncryptor>, &LibraryDecrypt<DefaultDecryptor>},
  };
  const std::u16string text = u"Gr\u00FC\u00DFe \U0001D11E";
  const std::u16string passphrase = u"p\u00E4ss \u20AC";
  for (const auto& row : formats) {
    const std::u16string marker = MarkerOf(row.format);
    const std::u16string ours = EncryptString(text, passphrase, row.format);
    ASSERT_TRUE(ours.starts_with(marker));
    EXPECT_EQ(row.decrypt(WideToUtf8(passphrase), BytesOfHex(NarrowLatin1(ours.substr(marker.size())))),
              WideToUtf8(text))
        << static_cast<int>(row.format);
    const std::u16string library = marker + WidenLatin1(HexOf(row.encrypt(WideToUtf8(passphrase), WideToUtf8(text))));
    EXPECT_EQ(DecryptString(library, passphrase), text) << static_cast<int>(row.format);
  }
}

// The byte-string forms read their bytes as Latin-1 and hand them on as UTF-8, so they meet the wide
// forms on the same cipher texts.
TEST(PassphraseCipherTest, ByteFormsWidenLatin1) {
  const std::string bytes = EncryptString("caf\xE9", "p\xE4", CipherFormat::Aes256WithMac);
  EXPECT_EQ(DecryptString(WidenLatin1(bytes), u"p\u00E4"), u"caf\u00E9");
  const std::u16string wide = EncryptString(u"caf\u00E9", u"p\u00E4", CipherFormat::Aes256WithMac);
  EXPECT_EQ(DecryptString(NarrowLatin1(wide).c_str(), "p\xE4"), "caf\xE9");
}

TEST(PassphraseCipherTest, ByteFormStopsNarrowingAtFirstCodeUnitAbove255) {
  const std::u16string cipher_text = EncryptString(u"a\u00FF\u20ACbc", u"secret", CipherFormat::Aes256WithMac);
  EXPECT_EQ(DecryptString(NarrowLatin1(cipher_text).c_str(), "secret"), "a\xFF\0\0\0"s);
  EXPECT_EQ(NarrowLatin1(u"a\u0100b"), "a\0\0"s);
  EXPECT_EQ(WidenLatin1("\x80\xFF"), u"\u0080\u00FF");
}

TEST(PassphraseCipherTest, TextAndPassphraseEndAtFirstNul) {
  const std::u16string cipher_text = EncryptString(u"ab\0cd"sv, u"pw\0xyz"sv, CipherFormat::Aes128);
  EXPECT_EQ(DecryptString(cipher_text, u"pw"), u"ab");
  EXPECT_EQ(DecryptString(cipher_text, u"pw\0other"sv), u"ab");
}

TEST(PassphraseCipherTest, InPlaceFormsReplaceTheText) {
  std::u16string wide = kXmlDocument;
  EncryptStringInPlace(wide, u"secret", CipherFormat::Aes256WithMac);
  EXPECT_TRUE(wide.starts_with(u"\u00A72"));
  DecryptStringInPlace(wide, u"secret");
  EXPECT_EQ(wide, kXmlDocument);
  DecryptStringInPlace(wide, u"secret");  // plain text: not a cipher text
  EXPECT_EQ(wide, u"");

  std::string bytes = "caf\xE9";
  EncryptStringInPlace(bytes, "secret", CipherFormat::Aes256WithMac);
  EXPECT_TRUE(bytes.starts_with("\xA7\x32"));
  DecryptStringInPlace(bytes, "secret");
  EXPECT_EQ(bytes, "caf\xE9");
}

// Fixed cipher texts of the AES-256 formats, which the library cannot check: a change of the parameters or
// the layout would make stored documents unreadable.
TEST(PassphraseCipherTest, StoredAes256CipherTextsStayReadable) {
  struct Stored {
    const char16_t* cipher_text;
    const char16_t* text;
  };
  const Stored stored[] = {
      {u"\u00A72DF40DB089945CDAAE31AC8A58DB7A8BC645789949C5D5D77B33CC543EE4B0EB2A68FC0E76FD862630AB279A46CFDDC46"
       u"45FE17A9618810B67E4D73B0BD59B0C814D5AB7E4FD999A3",
       u"<a>Gr\u00FC\u00DFe</a>"},
      {u"\u00A73669A14729F13D1E9C97403069AE43533FB9F4C904F88DE38F1792D5A7728FD87E30ACD891AA1006C",
       u"<a>Gr\u00FC\u00DFe</a>"},
  };
  for (const auto& row : stored) {
    EXPECT_EQ(DecryptString(row.cipher_text, u"stored passphrase \u00E4"), row.text) << WideToUtf8(row.cipher_text);
  }
}

}  // namespace

}  // namespace vostrel
