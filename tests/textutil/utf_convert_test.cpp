/*
 * Checks the UTF-16 and UTF-8 conversions against their rules. It covers round trips of valid
 * text, including every code point, and fixed encodings in both directions. It also checks the
 * stop at the first NUL, a null pointer, and the U+FFFD output for unpaired surrogates and for
 * each maximal ill-formed UTF-8 subpart.
 */
#include "textutil/utf_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace vostrel {

namespace {

TEST(UtfConvert, RoundTripsEveryValidText) {
  const struct {
    const char* label;
    std::u16string text;
  } texts[] = {
      {"empty", u""},
      {"plain ASCII", u"plain ASCII"},
      {"two- and three-byte forms", u"Gr\u00fc\u00dfe, \u00a7, \u20ac"},
      {"outside the Basic Multilingual Plane", u"\U0001F600 and \U00010000 and \U0010FFFF"},
      {"replacement character, noncharacter, private use", u"\uFFFD\uFFFF\uE000"},
  };
  for (const auto& t : texts) EXPECT_EQ(Utf8ToWide(WideToUtf8(t.text)), t.text) << t.label;
  // Every code point once, BMP and supplementary, surrogates excepted.
  std::u16string all;
  // Starts at 1, not 0, because a NUL would end the input and cut the round trip short.
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // Builds the pair here, apart from the code under test. For U+1F600 the offset is 0xF600:
      // 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

TEST(UtfConvert, KnownEncodings) {
  EXPECT_EQ(WideToUtf8(u"\u00a7\u20ac\U0001F600"), "\xC2\xA7\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("\xC2\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00a7\u20ac\U0001F600");
}

TEST(UtfConvert, InputEndsAtFirstNul) {
  // The explicit lengths keep the NUL and the text after it in the strings, so the test shows that
  // the converters stop there.
  EXPECT_EQ(WideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), u"");
}

TEST(UtfConvert, UnpairedSurrogatesBecomeReplacementCharacter) {
  const struct {
    const char* label;
    std::u16string in;
    std::string out;
  } cases[] = {
      {"lone high surrogate", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
      {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
      {"high surrogate between letters", u"a" + std::u16string(1, char16_t(0xD83D)) + u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(c.in), c.out) << c.label;
}

// Replacements are counted per maximal subpart. "\xE2\x82" is a valid prefix, so it gives one
// U+FFFD. In "\xE0\x80\xAF" the second byte falls outside E0's range A0..BF, so each of the three
// bytes is replaced alone.
TEST(UtfConvert, BrokenUtf8BecomesReplacementPerMaximalSubpart) {
  const struct {
    const char* label;
    std::string in;
    std::u16string out;
  } cases[] = {
      {"stray continuation byte", "\x80", u"\uFFFD"},
      {"truncated at the end", "a\xC3", u"a\uFFFD"},
      {"truncated three-byte form, one replacement",
       "\xE2\x82"
       "A",
       u"\uFFFD"
       "A"},
      {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"byte never used in UTF-8",
       "\xFF"
       "ok",
       u"\uFFFD"
       "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.label;
}

}  // namespace

}  // namespace vostrel
