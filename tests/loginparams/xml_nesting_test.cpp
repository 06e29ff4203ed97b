// Deeply nested text is refused before the XML parser, which recurses once per element, can run out of
// stack on it; the count must see the nesting exactly as the parser will, and never refuse a record.
#include "loginparams/xml_nesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "loginparams/login_params.h"
#include "loginparams/passphrase_cipher.h"
#include "tests/support/thread_with_stack.h"

namespace vostrel {

namespace {

using namespace std::string_literals;

constexpr const char* kNestingDeclaration = R"(<?xml version="1.0" encoding="utf-8" ?>)";

// A record document whose root holds elements nested `depth` - 1 deep.
std::string NestedRecord(int depth) {
  std::string open;
  std::string close;
  for (int level = 1; level < depth; ++level) {
    open += "<Extra>";
    close += "</Extra>";
  }
  return std::string(kNestingDeclaration) + R"(<VostrelLoginParams Version="1.0"><ServerName>srv</ServerName>)" + open +
         "x" + close + "</VostrelLoginParams>";
}

TEST(XmlNesting, RecordsUpToTheLimitAreReadDeeperOnesAreRefusedAndReset) {
  const struct {
    int depth;
    bool read;
  } cases[] = {{2, true},
               {kMaxXmlNesting - 1, true},
               {kMaxXmlNesting, true},
               {kMaxXmlNesting + 1, false},
               {kMaxXmlNesting + 2, false}};
  for (const auto& c : cases) {
    const std::string text = NestedRecord(c.depth);
    EXPECT_EQ(XmlNestingDepth(text), c.depth);
    VostrelLoginParams record;
    record.ServerName = u"stale";
    record.ServerPort = 1;
    EXPECT_EQ(record.FromXml(text.c_str(), ""), c.read) << c.depth;
    EXPECT_EQ(record.DataValid, c.read) << c.depth;
    EXPECT_EQ(record.ServerName, c.read ? u"srv" : u"") << c.depth;
    EXPECT_EQ(record.ServerPort, VostrelLoginParams().ServerPort) << c.depth;
  }
}

// How deep the parser nested the elements it read (it keeps what it read up to an error).
int ParsedDepth(const TiXmlNode& node) {
  int deepest = 0;
  for (const TiXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
    deepest = std::max(deepest, ParsedDepth(*child) + (child->ToElement() != nullptr ? 1 : 0));
  }
  return deepest;
}

int ParsedDepth(std::string text) {
  text.append(4, '\0');  // as the record reader pads it
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  return ParsedDepth(document);
}

TEST(XmlNesting, CountsWhatTheParserSeesAsElements) {
  const struct {
    const char* name;
    std::string text;
    int depth;
  } cases[] = {
      {"nothing", "", 0},
      {"text before any element ends the document", "x<a><b/></a>", 0},
      {"empty element", "<a/>", 1},
      {"end tag with white space", "<a><b></b ></a><c/>", 2},
      {"comment", "<a><!-- <b><c><d> --></a>", 1},
      {"comment closer needs its own dashes", "<a><!--><b>--></a>", 1},
      {"CDATA", "<a><![CDATA[<b><c>]]></a>", 1},
      {"document type", "<!DOCTYPE a><a><b/></a>", 2},
      {"processing instruction ends at its first '>'", R"(<?pi x="><a><b><c>"?>)", 3},
      {"quoted '>' and '/' in attribute values", R"(<a x="/>" y='>'><b/></a>)", 2},
      {"quoted '>' in the declaration", R"(<?xml version="1>"?><a><b/></a>)", 2},
      {"bare attribute value", "<a x=1/><b x=2><c/></b>", 2},
      {"end tags counted without their names", "<a><b></c><d/></a>", 2},
      {"a UTF-8 lead byte swallows an end tag", std::string(kNestingDeclaration) + "<a>\xE2</a><b/>", 2},
      {"a lead byte swallows a quote", std::string(kNestingDeclaration) + "<a x=\"\xC3\"/><b/>\"><c/></a>", 2},
      {"a byte-order mark makes it UTF-8 from the start", "\xEF\xBB\xBF<a>\xE2</a><b/>", 2},
      {"a character reference hides an end tag", "<a>&#x</a>&#x41;<b/></a>", 2},
      {"a malformed character reference hides nothing", "<a>&#x</a>&#xZ;<b/>", 1},
      {"ends at the first NUL", "<a>\0<b><c>"s, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlNestingDepth(c.text), c.depth) << c.name;
    EXPECT_EQ(ParsedDepth(c.text), c.depth) << c.name << " (the parser's own nesting)";
  }
}

// Reads the text on a thread with a stack of 256 KiB, where the parser cannot survive a deep text.
bool ReadOnSmallStack(const std::string& text, const char* passphrase) {
  bool read = true;
  const bool ran = RunOnThreadWithStack(std::size_t{256} * 1024, [&] {
    VostrelLoginParams record;
    read = record.FromXml(text.c_str(), passphrase);
  });
  EXPECT_TRUE(ran) << "no thread with a small stack";
  return read;
}

TEST(XmlNesting, AFullSegmentOfNestedElementsIsRefusedOnASmallStack) {
  std::string deep = "<VostrelLoginParams Version=\"1.0\">";
  while (deep.size() + 3 < 4000) deep += "<a>";
  ASSERT_GT(XmlNestingDepth(deep), 1300);
  EXPECT_FALSE(ReadOnSmallStack(deep, ""));
  EXPECT_FALSE(ReadOnSmallStack(EncryptString(deep.c_str(), "secret", CipherFormat::Aes256WithMac), "secret"));
}

}  // namespace

}  // namespace vostrel
