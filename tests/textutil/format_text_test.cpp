#include "textutil/format_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vostrel {

namespace {

TEST(FormatText, ConversionsAsTheReportAndTimeStampUseThem) {
  EXPECT_EQ(FormatText(u"Data is %s\n", u"valid"), u"Data is valid\n");
  EXPECT_EQ(FormatText(u"HostLocation: %s (%i)\n", u"unknown", -5), u"HostLocation: unknown (-5)\n");
  EXPECT_EQ(FormatText(u"%d|%i", 2147483647, -2147483647 - 1), u"2147483647|-2147483648");
  EXPECT_EQ(FormatText(u"%02d.%02d.%04d %02d:%02d:%02d:%03d", 5, 3, 2024, 14, 7, 9, 45), u"05.03.2024 14:07:09:045");
  EXPECT_EQ(FormatText(u"%03d|%3d|%-3d|%02d", -1, 7, 7, 123), u"-01|  7|7  |123");
  EXPECT_EQ(FormatText(u"100%% %s", std::u16string(u"sure")), u"100% sure");
  EXPECT_EQ(FormatText(u"%s", std::u16string(u"a\0b", 3)), u"a") << "a %s argument ends at its first NUL";
}

TEST(FormatText, MismatchedArgumentsGiveEmptyResult) {
  EXPECT_EQ(FormatText(u"%d", u"text"), u"");
  EXPECT_EQ(FormatText(u"%s", 1), u"");
  EXPECT_EQ(FormatText(u"%s %s", u"one"), u"") << "too few";
  EXPECT_EQ(FormatText(u"%s", u"one", u"two"), u"") << "too many";
  EXPECT_EQ(FormatText(u"%x", 1), u"") << "unknown conversion";
  EXPECT_EQ(FormatText(u"trailing %"), u"");
  EXPECT_EQ(FormatText(u""), u"");
}

// The result is whole or empty: up to the longest result every length comes back exactly, across the sizes
// where the growing formatter moves to a larger buffer; one code unit more gives the empty string, whether
// the length comes from the text, the literal part or a width.
TEST(FormatText, LongestResultAndOneMore) {
  static_assert(kFormatLongestResult == 278527);
  for (const std::size_t length : {std::size_t{0}, std::size_t{2047}, std::size_t{2048}, std::size_t{6143},
                                   std::size_t{6144}, kFormatLongestResult}) {
    const std::u16string text(length, u'x');
    EXPECT_EQ(FormatText(u"%s", text), text) << length;
  }
  const std::u16string longest(kFormatLongestResult, u'x');
  EXPECT_EQ(FormatText(u"%s", longest + u"y"), u"");
  EXPECT_EQ(FormatText(u"ab%s", longest.substr(2)), u"ab" + longest.substr(2));
  EXPECT_EQ(FormatText(u"ab%s", longest.substr(1)), u"") << "the literal part counts";
  EXPECT_EQ(FormatText(u"%278527d", 1).size(), kFormatLongestResult);
  EXPECT_EQ(FormatText(u"%278528d", 1), u"");
  EXPECT_EQ(FormatText(u"ab%278527d", 1), u"") << "the width alone makes it too long; nothing is appended in part";
}

}  // namespace

}  // namespace vostrel
