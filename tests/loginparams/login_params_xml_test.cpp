/*
 * Tests the XML form of a login record: the writer's exact bytes and escapes, the reader's
 * acceptance rules and what it keeps or resets, round trips with and without a passphrase, the
 * child-element helpers, and inputs that must neither hang nor abort the parser. Reader cases
 * start from a record holding leftovers, so each case also checks that FromXml replaces every
 * field, with defaults for absent elements. ExpectSameFields compares through the field table, so
 * a field added to the table is compared here with no change to this file.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"
#include "loginparams/xml_child_value.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// Double-quoted attributes and a space before "?>": the exact form the writer puts first.
constexpr const char* kDeclaration = R"(<?xml version="1.0" encoding="utf-8" ?>)";

// Root attributes default to the one accepted version; cases pass others to test rejection.
std::string Document(const std::string& children, const std::string& root_attributes = R"( Version="1.0")") {
  return std::string(kDeclaration) + "<VostrelLoginParams" + root_attributes + ">" + children + "</VostrelLoginParams>";
}

std::string ToXml(const VostrelLoginParams& record, const char* passphrase = "") {
  // Starting from non-empty text checks that ToXml replaces its output rather than appending.
  std::string out = "stale";
  record.ToXml(out, passphrase);
  return out;
}

void ExpectSameFields(const VostrelLoginParams& a, const VostrelLoginParams& b) {
  EXPECT_EQ(a.DataValid, b.DataValid);
  for (const LoginParamsField& field : LoginParamsFields()) {
    EXPECT_EQ(FieldValueText(a, field), FieldValueText(b, field)) << WideToUtf8(field.name);
  }
}

// Empty fields still appear as open-close pairs and numbers as decimal, in a fixed order, with no
// white space between elements.
TEST(LoginParamsXmlWriter, ExampleDocumentByteForByte) {
  VostrelLoginParams record;
  record.AuthenticationName = u"jdoe";
  record.ComputerName = u"PC042";
  record.DomainName = u"EXAMPLE";
  record.DomainSID = u"S-1-5-21-1-2-3";
  record.ServerName = u"srv01";
  record.ClientLoginOption = LoginOption::USEREXPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  record.SSLMode = 1;
  EXPECT_EQ(ToXml(record), R"(<?xml version="1.0" encoding="utf-8" ?>)"
                           R"(<VostrelLoginParams Version="1.0">)"
                           R"(<ClientLoginOption>1</ClientLoginOption>)"
                           R"(<ClientLoginParamsSource>1</ClientLoginParamsSource>)"
                           R"(<AuthenticationName>jdoe</AuthenticationName>)"
                           R"(<AuthenticationPassword></AuthenticationPassword>)"
                           R"(<ComputerName>PC042</ComputerName>)"
                           R"(<DomainName>EXAMPLE</DomainName>)"
                           R"(<DomainSID>S-1-5-21-1-2-3</DomainSID>)"
                           R"(<HostLocation>0</HostLocation>)"
                           R"(<ServerName>srv01</ServerName>)"
                           R"(<ServerPort>7220</ServerPort>)"
                           R"(<SSLMode>1</SSLMode>)"
                           R"(<LumacordMode>0</LumacordMode>)"
                           R"(<LumacordVennetID></LumacordVennetID>)"
                           R"(<LumacordController></LumacordController>)"
                           R"(</VostrelLoginParams>)");
}

// Each case checks one piece of the output: escapes for all five XML special characters, tab, LF
// and CR as hex references so that white-space condensing on reading cannot lose them, spaces left
// literal, UTF-8 for non-ASCII text, and full decimal for the lowest int and for a negative
// enumeration value.
TEST(LoginParamsXmlWriter, ValueCodings) {
  const struct {
    std::function<void(VostrelLoginParams&)> fill;
    std::string piece;
  } cases[] = {
      {[](VostrelLoginParams&) {}, "<ClientLoginOption>0</ClientLoginOption>"},
      {[](VostrelLoginParams& r) { r.ComputerName = u"<&>\"'"; },
       "<ComputerName>&lt;&amp;&gt;&quot;&apos;</ComputerName>"},
      {[](VostrelLoginParams& r) { r.ComputerName = u"a\tb\nc\rd"; },
       "<ComputerName>a&#x09;b&#x0A;c&#x0D;d</ComputerName>"},
      {[](VostrelLoginParams& r) { r.ComputerName = u"a  b "; }, "<ComputerName>a  b </ComputerName>"},
      {[](VostrelLoginParams& r) { r.ComputerName = u"\u00e4\U0001F600"; },
       "<ComputerName>\xC3\xA4\xF0\x9F\x98\x80</ComputerName>"},
      // An '&' that begins "&#x" is escaped like any other, so the value survives the round trip.
      {[](VostrelLoginParams& r) { r.ComputerName = u"&#x41;"; }, "<ComputerName>&amp;#x41;</ComputerName>"},
      {[](VostrelLoginParams& r) { r.ServerPort = -2147483647 - 1; }, "<ServerPort>-2147483648</ServerPort>"},
      {[](VostrelLoginParams& r) { r.ClientLoginOption = static_cast<LoginOption>(-7); },
       "<ClientLoginOption>-7</ClientLoginOption>"},
  };
  for (const auto& c : cases) {
    VostrelLoginParams record;
    c.fill(record);
    const std::string xml = ToXml(record);
    EXPECT_NE(xml.find(c.piece), std::string::npos) << c.piece << "\n in " << xml;
    // Even an all-default record, with many empty fields, must use open-close pairs.
    EXPECT_EQ(xml.find("/>"), std::string::npos) << "the empty-element form never occurs";
  }
}

// One reader case: a document, whether it is accepted, and what the record then holds.
struct ReadCase {
  const char* name;
  std::string text;
  bool accepted;
  std::function<void(VostrelLoginParams&)> expected;  // applied to a fresh record (DataValid set from `accepted`)
};

class LoginParamsXmlReader : public testing::TestWithParam<ReadCase> {};

// The record starts with a server name and port 1 as if from an earlier read; afterwards it must
// equal a fresh record with the case's edits, so an accepted document resets unmentioned fields
// and a rejected one resets everything.
TEST_P(LoginParamsXmlReader, ReadsAsDocumented) {
  const ReadCase& c = GetParam();
  VostrelLoginParams record;
  record.ServerName = u"left over from an earlier read";
  record.ServerPort = 1;
  EXPECT_EQ(record.FromXml(c.text.c_str(), ""), c.accepted);
  VostrelLoginParams expected;
  expected.DataValid = c.accepted;
  // A null expected means the defaults alone.
  if (c.expected) c.expected(expected);
  ExpectSameFields(record, expected);
}

// The cases fix these rules: the root must be VostrelLoginParams with Version exactly "1.0", while
// other attributes and the declaration are optional; only the first element of a name counts; a
// number skips leading space and a plus sign, ignores trailing junk, is 0 without digits and
// clamped to the int32 range; an element with no text, only white space or a non-text first child
// leaves the default; text is trimmed and space runs condensed, but character references survive.
const ReadCase kReadCases[] = {
    {"NoChildren", Document(""), true, nullptr},
    {"RootWithOtherName", std::string(kDeclaration) + R"(<Other Version="1.0"><ServerPort>1</ServerPort></Other>)",
     false, nullptr},
    {"Version100", Document("<ServerPort>1</ServerPort>", R"( Version="1.00")"), false, nullptr},
    {"VersionWithSpace", Document("<ServerPort>1</ServerPort>", R"( Version=" 1.0")"), false, nullptr},
    {"NoVersion", Document("<ServerPort>1</ServerPort>", ""), false, nullptr},
    {"OtherAttributesIgnored", Document("", R"( Extra="x" Version="1.0")"), true, nullptr},
    {"NotXml", "not xml at all", false, nullptr},
    {"EmptyText", "", false, nullptr},
    {"Truncated", Document("<ServerPort>1</ServerPort>").substr(0, 70), false, nullptr},
    {"WithoutDeclaration", R"(<VostrelLoginParams Version="1.0"><ServerPort>8</ServerPort></VostrelLoginParams>)", true,
     [](VostrelLoginParams& r) { r.ServerPort = 8; }},
    {"EmptyPortElementKeepsDefault", Document("<ServerPort/>"), true, nullptr},
    {"EmptyPortPairKeepsDefault", Document("<ServerPort></ServerPort>"), true, nullptr},
    {"PortLeadingSpaceTrailingJunk", Document("<ServerPort> 8080x</ServerPort>"), true,
     [](VostrelLoginParams& r) { r.ServerPort = 8080; }},
    {"PortNotANumber", Document("<ServerPort>abc</ServerPort>"), true, [](VostrelLoginParams& r) { r.ServerPort = 0; }},
    {"PortPlusSign", Document("<ServerPort>+17</ServerPort>"), true, [](VostrelLoginParams& r) { r.ServerPort = 17; }},
    {"PortClampedHigh", Document("<ServerPort>99999999999</ServerPort>"), true,
     [](VostrelLoginParams& r) { r.ServerPort = 2147483647; }},
    {"PortClampedLow", Document("<ServerPort>-99999999999</ServerPort>"), true,
     [](VostrelLoginParams& r) { r.ServerPort = -2147483647 - 1; }},
    {"PortFirstChildElementIsNotText", Document("<ServerPort><x/>5</ServerPort>"), true, nullptr},
    {"EnumWithoutTextIsZero", Document("<ClientLoginOption/><SSLMode/>"), true, nullptr},
    {"EnumOutOfRangeKept",
     Document("<ClientLoginOption>7</ClientLoginOption><ClientLoginParamsSource>-1</ClientLoginParamsSource>"), true,
     [](VostrelLoginParams& r) {
       r.ClientLoginOption = static_cast<LoginOption>(7);
       r.ClientLoginParamsSource = static_cast<LoginParamsSource>(-1);
     }},
    {"EmptyNameElement", Document("<AuthenticationName/>"), true, nullptr},
    {"NameWithCommentFirstIsEmpty", Document("<AuthenticationName><!-- c -->jdoe</AuthenticationName>"), true, nullptr},
    {"FirstOfTwoElements", Document("<ServerName>first</ServerName><ServerName>second</ServerName>"), true,
     [](VostrelLoginParams& r) { r.ServerName = u"first"; }},
    {"CdataCountsAsText", Document("<ServerName><![CDATA[a<b]]></ServerName>"), true,
     [](VostrelLoginParams& r) { r.ServerName = u"a<b"; }},
    {"OrderWhiteSpaceCommentsUnknownElements",
     Document("\n  <!-- comment -->\n  <SSLMode>2</SSLMode>\n\t<Unknown>1</Unknown>\n  "
              "<AuthenticationName>jdoe</AuthenticationName>\n"
              "  <ClientLoginOption>3</ClientLoginOption>\n"),
     true,
     [](VostrelLoginParams& r) {
       r.SSLMode = 2;
       r.AuthenticationName = u"jdoe";
       r.ClientLoginOption = LoginOption::COMPUTEREXPLICIT;
     }},
    {"WhiteSpaceCondensedReferencesKept", Document("<ComputerName>  a  \t b&#x0A;c&#x09; </ComputerName>"), true,
     [](VostrelLoginParams& r) { r.ComputerName = u"a b\nc\t"; }},
    {"OnlyWhiteSpaceIsNoText", Document("<ComputerName>   </ComputerName><ServerPort>  </ServerPort>"), true, nullptr},
    {"EscapesDecoded", Document("<ComputerName>&lt;&amp;&gt;&#x41;</ComputerName>"), true,
     [](VostrelLoginParams& r) { r.ComputerName = u"<&>A"; }},
    {"Utf8Text", Document("<DomainName>M\xC3\xBCnchen \xF0\x9F\x98\x80</DomainName>"), true,
     [](VostrelLoginParams& r) { r.DomainName = u"M\u00fcnchen \U0001F600"; }},
};

INSTANTIATE_TEST_SUITE_P(Documents, LoginParamsXmlReader, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& param_info) { return param_info.param.name; });

// A null pointer is rejected and leaves DataValid false.
TEST(LoginParamsXmlReader, AbsentTextIsRejected) {
  VostrelLoginParams record;
  EXPECT_FALSE(record.FromXml(nullptr, ""));
  EXPECT_FALSE(record.DataValid);
}

// A failed read resets a record that an earlier read filled, rather than leaving its old values.
TEST(LoginParamsXmlReader, ValidRecordReadAgainFromBadTextIsReset) {
  VostrelLoginParams record;
  ASSERT_TRUE(record.FromXml(Document("<ServerPort>99</ServerPort><ServerName>x</ServerName>").c_str(), ""));
  EXPECT_EQ(record.ServerPort, 99);
  EXPECT_FALSE(record.FromXml("<broken", ""));
  ExpectSameFields(record, VostrelLoginParams());
}

// Values that stress the writer: a source with no label, the lowest int32 port, modes outside the
// named ones, XML special characters, tabs and line breaks, a literal character reference and
// non-ASCII text.
VostrelLoginParams& FullRecord(VostrelLoginParams& r) {
  r.ClientLoginOption = LoginOption::COMPUTERIMPLICIT;
  r.ClientLoginParamsSource = static_cast<LoginParamsSource>(42);
  r.AuthenticationName = u"j.doe@example";
  r.AuthenticationPassword = u"p\u00e4ss<&>\"'\U0001F511";
  r.ComputerName = u"PC\t042\nline two\r\nthree";
  r.DomainName = u"&#x41; stays literal";
  r.DomainSID = u"S-1-5-21-1-2-3";
  r.ServerName = u"srv01.example";
  r.ServerPort = -2147483647 - 1;
  r.HostLocation = 2;
  r.SSLMode = 9;
  r.LumacordMode = 1;
  r.LumacordVennetID = u"\u65e5\u672c";
  r.LumacordController = u"ctl";
  return r;
}

TEST(LoginParamsXmlRoundTrip, PlainAndEncrypted) {
  // The third passphrase is non-ASCII UTF-8; with each one every field must read back.
  for (const char* passphrase : {"", "secret", "p\xC3\xA4ss"}) {
    VostrelLoginParams written;
    FullRecord(written);
    const std::string xml = ToXml(written, passphrase);
    ASSERT_FALSE(xml.empty()) << passphrase;
    VostrelLoginParams read;
    ASSERT_TRUE(read.FromXml(xml.c_str(), passphrase)) << passphrase;
    // The written record was never marked valid while a successful read marks its result valid, so
    // the flag is set before comparing.
    written.DataValid = true;
    ExpectSameFields(read, written);
  }
}

TEST(LoginParamsXmlRoundTrip, SpaceRunsAreCondensed) {
  VostrelLoginParams written;
  written.ComputerName = u"a  b ";
  VostrelLoginParams read;
  ASSERT_TRUE(read.FromXml(ToXml(written).c_str(), ""));
  // Spaces are not escaped on writing, so the reader condenses "a  b " to "a b", unlike a tab or
  // line feed.
  EXPECT_EQ(read.ComputerName, u"a b");
}

TEST(LoginParamsXmlPassphrase, EncryptedDocumentNeedsTheRightPassphrase) {
  VostrelLoginParams written;
  FullRecord(written);
  const std::string cipher = ToXml(written, "right");
  // An encrypted document starts with the byte 0xA7 and then '2', not with '<'.
  ASSERT_EQ(static_cast<unsigned char>(cipher[0]), 0xA7);
  ASSERT_EQ(cipher[1], '2');

  VostrelLoginParams read;
  // Each rejection must also leave the record reset: wrong passphrase, cipher read as plain text,
  // plain XML read with a passphrase.
  EXPECT_FALSE(read.FromXml(cipher.c_str(), "wrong"));
  EXPECT_FALSE(read.DataValid);
  EXPECT_FALSE(read.FromXml(cipher.c_str(), "")) << "cipher text is not plain XML";
  EXPECT_FALSE(read.FromXml(ToXml(written).c_str(), "right")) << "plain XML is not accepted with a passphrase";
  ExpectSameFields(read, VostrelLoginParams());
}

// SetChildValue appends by default; with true it first removes the earliest child of that name, so
// the printed order shows which one was replaced.
TEST(XmlChildValue, ReplaceExistingAndNullParent) {
  TiXmlElement parent("p");
  EXPECT_TRUE(SetChildValue(&parent, u"a", u"one", false));
  EXPECT_TRUE(SetChildValue(&parent, u"a", 2, false));
  EXPECT_TRUE(SetChildValue(&parent, u"a", u"three", true));  // removes the first "a"
  std::string printed;
  printed << parent;
  EXPECT_EQ(printed, "<p><a>2</a><a>three</a></p>");

  // A null parent makes setting fail, and getting from a null parent or a missing child leaves the
  // target untouched, for text and numbers alike.
  EXPECT_FALSE(SetChildValue(nullptr, u"a", u"x", false));
  std::u16string text = u"kept";
  std::int32_t number = 5;
  GetChildValue(nullptr, u"a", text);
  GetChildValue(&parent, u"missing", text);
  GetChildValue(&parent, u"missing", number);
  EXPECT_EQ(text, u"kept");
  EXPECT_EQ(number, 5);
}

// Runs `body` on another thread and ends the whole test binary when it does not return in time, so a
// parser hang fails the suite instead of stalling it.
void WithinDeadline(const std::function<void()>& body) {
  std::packaged_task<void()> task(body);
  auto done = task.get_future();
  std::thread worker(std::move(task));
  // A hung worker can be neither stopped nor joined, so once the failure is recorded the process
  // ends at once through _Exit, which runs no destructors.
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the XML reader hangs";
    std::_Exit(1);
  }
  worker.join();
}

// Inputs that end inside a multibyte UTF-8 form or inside an XML declaration; each must be
// rejected, and each runs under the deadline so a hang ends the run instead of stalling it.
TEST(LoginParamsXmlReader, KnownTinyXmlDefectsNeitherHangNorAbort) {
  const std::string inputs[] = {
      // A lead byte of a three-byte form right before the end made the error-position scan loop forever.
      "\xEF\xBB\xBF<a>\xEF",
      std::string(kDeclaration) + "<VostrelLoginParams Version=\"1.0\">\xEF",
      std::string(kDeclaration) + "<VostrelLoginParams Version=\"1.0\"><ServerName>\xEF\xBB",
      // A NUL right after white space inside a declaration hit an assertion.
      "<?xml ",
      "<?xml version=\"1.0\" ",
      "<?xml version=\"1.0\"\t\n",
  };
  for (const std::string& input : inputs) {
    WithinDeadline([&input] {
      VostrelLoginParams record;
      EXPECT_FALSE(record.FromXml(input.c_str(), ""));
    });
  }
}

}  // namespace

}  // namespace vostrel
