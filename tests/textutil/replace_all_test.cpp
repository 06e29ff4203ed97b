/*
 * Checks ReplaceAll with a table of cases: each case runs on a copy of its text, and both the
 * returned number of replacements and the changed text are compared. The cases pin matching from
 * left to right without overlap, no second search through inserted text, and no change for an
 * empty find.
 */
#include "textutil/replace_all.h"

#include <gtest/gtest.h>

namespace vostrel {

namespace {

TEST(ReplaceAll, Table) {
  struct Case {
    const char* label;
    std::u16string text;
    std::u16string_view find;
    std::u16string_view replacement;
    std::u16string expected;
    std::size_t count;
  };
  const Case cases[] = {
      {"nothing to find", u"no line feeds", u"\n", u"\r\n", u"no line feeds", 0},
      {"each line feed", u"a\nb\n", u"\n", u"\r\n", u"a\r\nb\r\n", 2},
      {"an existing CR LF gains another CR", u"crlf\r\n", u"\n", u"\r\n", u"crlf\r\r\n", 1},
      {"only line feeds", u"\n\n\n", u"\n", u"\r\n", u"\r\n\r\n\r\n", 3},
      {"left to right, no overlap", u"aaa", u"aa", u"b", u"ba", 1},
      {"inserted text is not searched again", u"abab", u"ab", u"abab", u"abababab", 2},
      {"empty replacement removes", u"x-y-z", u"-", u"", u"xyz", 2},
      {"empty find changes nothing", u"x-y", u"", u"+", u"x-y", 0},
      {"absent find changes nothing", u"x-y", {}, {}, u"x-y", 0},
      {"empty text", u"", u"\n", u"\r\n", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The text is copied because ReplaceAll changes the string it is given in place.
    std::u16string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.find, c.replacement), c.count);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace

}  // namespace vostrel
