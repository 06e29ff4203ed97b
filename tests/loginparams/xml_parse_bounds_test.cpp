// Reading a record must never look past the end of its text. The XML parser steps over the full length
// of a UTF-8 lead byte even when the text ends inside the sequence, so a text that ends with a truncated
// multi-byte character used to make it read, and parse, the memory behind its terminating NUL.
// (Found by the fuzz targets on the record.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "loginparams/login_params.h"
#include "loginparams/passphrase_cipher.h"
#include "tests/loginparams/guarded_allocations.h"

namespace vostrel {

namespace {

using namespace std::string_literals;

// `head` + spaces + `tail`, as long as needed for the reader's copy of it (length + 1 bytes) to be a
// multiple of 16 and so to end flush against a guard page.
std::string FlushText(const std::string& head, const std::string& tail) {
  std::string text = head;
  while ((text.size() + tail.size() + 1) % 16 != 0) text += ' ';
  return text + tail;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// The reader's copy of `head` + padding + `tail` ends flush against a guard page.
struct TruncatedCase {
  const char* name;
  std::string tail;
  std::string head = kHead;
};

const TruncatedCase kCases[] = {
    {"value_four_byte_lead", "<VostrelLoginParams Version=\"1.0\"><ServerName>a\xF1"s},
    {"value_three_byte_lead", "<VostrelLoginParams Version=\"1.0\"><ServerName>a\xE2"s},
    {"value_two_byte_lead", "<VostrelLoginParams Version=\"1.0\"><ServerName>a\xC3"s},
    {"value_cut_after_two_of_four", "<VostrelLoginParams Version=\"1.0\"><ServerName>\xF0\x9D"s},
    {"element_name", "<VostrelLoginParams Version=\"1.0\"><Server\xF1"s},
    {"attribute_value", "<VostrelLoginParams Version=\"1.0\xF1"s},
    {"comment", "<VostrelLoginParams Version=\"1.0\"><!-- \xF1"s},
    {"cdata", "<VostrelLoginParams Version=\"1.0\"><ServerName><![CDATA[\xF1"s},
    // As the fuzzer found it, up to its first NUL.
    {"fuzzer_input",
     "<VostrelLoginParams Other=\"x\" Version=\"1.0\">\n  <ServerPort> +8080x</ServerPort>\n"
     "  <Unknown><Nested/></Unknown>\n  <ServerName>srv\xCC"s,
     "<?xml versi<!DOCTYPEon=\"0.0\" \x9F"
     "ncoding=\"utf-8\" ?>\n<!-- publisHed -->\n"s},
};

void PrintTo(const TruncatedCase& truncated, std::ostream* out) { *out << truncated.name; }

class XmlParseBoundsTest : public ::testing::TestWithParam<TruncatedCase> {};

INSTANTIATE_TEST_SUITE_P(TruncatedUtf8, XmlParseBoundsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(XmlParseBoundsTest, PlainTextIsReadWithinItsBounds) {
  const std::string text = FlushText(GetParam().head, GetParam().tail);
  EXPECT_EXIT(
      {
        VostrelLoginParams record;
        {
          const GuardedAllocations guard;
          record.FromXml(text.c_str(), "");
        }
        std::exit(record.DataValid ? 3 : 0);  // none of these texts is a complete document
      },
      ::testing::ExitedWithCode(0), "");
}

// The same through the passphrase layer: the decrypted document goes to the parser the same way.
TEST_P(XmlParseBoundsTest, DecryptedTextIsReadWithinItsBounds) {
  const std::string cipher_text =
      EncryptString(FlushText(GetParam().head, GetParam().tail).c_str(), "secret", CipherFormat::Aes256WithMac);
  ASSERT_FALSE(cipher_text.empty());
  EXPECT_EXIT(
      {
        VostrelLoginParams record;
        {
          const GuardedAllocations guard;
          record.FromXml(cipher_text.c_str(), "secret");
        }
        std::exit(record.DataValid ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The guard itself: a read one byte past a flush allocation faults.
TEST(GuardedAllocationsTest, ReadPastTheEndFaults) {
  EXPECT_DEATH(
      {
        const GuardedAllocations guard;
        char* volatile bytes = new char[32]();
        volatile char past = bytes[32];  // the fault under test
        static_cast<void>(past);
      },
      "");
}

}  // namespace

}  // namespace vostrel
