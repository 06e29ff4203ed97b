#include "textutil/format_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using textutil_detail::FormatArg;
using textutil_detail::FormatArgs;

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

TEST(FormatText, EmptyResultNeedsOneTry) {
  int tries = 0;
  const FormatArg arg{FormatArg::Kind::kText, 0, u""};
  EXPECT_EQ(FormatArgs(u"%s", std::span(&arg, 1), &tries), u"");
  EXPECT_EQ(tries, 1);
}

TEST(FormatText, GrowingBufferBoundaries) {
  struct Case {
    std::size_t length;
    int tries;  // 0: does not fit any buffer, so the result is empty
  };
  const std::vector<Case> cases = {
      {2047, 1}, {2048, 2}, {6143, 2}, {6144, 3}, {278527, 16}, {278528, 0},
  };
  for (const Case& c : cases) {
    const std::u16string text(c.length, u'x');
    const FormatArg arg{FormatArg::Kind::kText, 0, text};
    int tries = 0;
    const std::u16string result = FormatArgs(u"%s", std::span(&arg, 1), &tries);
    if (c.tries == 0) {
      EXPECT_TRUE(result.empty()) << c.length;
      EXPECT_EQ(tries, kFormatMaxTries) << c.length;
    } else {
      EXPECT_EQ(result, text) << c.length;
      EXPECT_EQ(tries, c.tries) << c.length;
    }
  }
  // The width alone can make the result too long; nothing is appended in part.
  EXPECT_EQ(FormatText(u"ab%278527d", 1), u"");
  EXPECT_EQ(FormatText(u"%278527d", 1).size(), 278527u);
}

}  // namespace
