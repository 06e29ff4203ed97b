// Text shown to a person: what would drive a terminal, hide text or forge a line is written as its code;
// everything else, and the joined emoji sequences, stays text.
#include "textutil/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// `code_point` as UTF-8.
std::string Utf8(char32_t code_point) {
  // Builds the UTF-16 form and leaves the UTF-8 encoding to WideToUtf8, so a case can name any
  // code point by number, including ones above U+FFFF.
  std::u16string wide;
  if (code_point > 0xFFFF) {
    // Above U+FFFF the value becomes a surrogate pair: for U+1F600 the offset is 0xF600, the high
    // unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
    const char32_t offset = code_point - 0x10000;
    wide += static_cast<char16_t>(0xD800 + (offset >> 10));
    wide += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  } else {
    wide += static_cast<char16_t>(code_point);
  }
  return WideToUtf8(wide);
}

// One code point with the answer IsInvisibleFormatCharacter must give for it; the name labels a
// failure.
struct CodePointCase {
  const char* name;
  char32_t code_point;
  bool invisible;
};

// Visible characters from several scripts and ranges must give false, including U+2028, which is a
// line break rather than a format character. The last two cases pin the top edge from both sides:
// U+E0FFF is reported invisible and U+E1000 is not.
TEST(IsInvisibleFormatCharacterTest, TheUnicodeDataDecides) {
  const CodePointCase cases[] = {
      {"letter a", U'a', false},
      {"space", U' ', false},
      {"no-break space", 0xA0, false},
      {"a umlaut", 0xE4, false},
      {"euro sign", 0x20AC, false},
      {"ideograph", 0x65E5, false},
      {"grinning face", 0x1F600, false},
      {"replacement character", 0xFFFD, false},
      {"line separator (a break, not a format character)", 0x2028, false},
      {"soft hyphen", 0xAD, true},
      {"combining grapheme joiner", 0x34F, true},
      {"arabic letter mark", 0x61C, true},
      {"hangul filler", 0x3164, true},
      {"zero width space", 0x200B, true},
      {"zero width non-joiner", 0x200C, true},
      {"zero width joiner", 0x200D, true},
      {"left-to-right mark", 0x200E, true},
      {"right-to-left override", 0x202E, true},
      {"word joiner", 0x2060, true},
      {"invisible plus", 0x2064, true},
      {"first strong isolate", 0x2068, true},
      {"variation selector 16", 0xFE0F, true},
      {"byte order mark", 0xFEFF, true},
      {"interlinear annotation anchor", 0xFFF9, true},
      {"shorthand format letter overlap", 0x1BCA0, true},
      {"language tag", 0xE0001, true},
      {"tag latin small letter a", 0xE0061, true},
      {"cancel tag", 0xE007F, true},
      {"variation selector 17", 0xE0100, true},
      {"last default ignorable", 0xE0FFF, true},
      {"first after them", 0xE1000, false},
  };
  for (const CodePointCase& c : cases) EXPECT_EQ(IsInvisibleFormatCharacter(c.code_point), c.invisible) << c.name;
}

// One input with the output expected from each LineBreaks mode, so every case checks both calls.
struct ShownCase {
  const char* name;
  std::string in;
  std::string kept_line_ends;  // LineBreaks::kKeep: a whole report or message
  std::string one_value;       // LineBreaks::kEscape: one value on its line
};

TEST(ShowHiddenCharactersTest, WhatMisleadsIsWrittenAsItsCode) {
  const std::string zwj = Utf8(0x200D);
  const std::string vs16 = Utf8(0xFE0F);
  const std::string woman = Utf8(0x1F469);
  const std::string laptop = Utf8(0x1F4BB);
  const std::string white_flag = Utf8(0x1F3F3);
  const std::string rainbow = Utf8(0x1F308);
  // The emoji are built from code points so the joiner cases below can join and split the same
  // characters.
  const std::string black_flag = Utf8(0x1F3F4);
  // Under kKeep only a line feed, alone or after one carriage return, stays as it is: in
  // "two\r\r\n" the first carriage return is escaped and the CR LF after it is kept, while kEscape
  // writes all three. A zero width joiner stays only between two emoji, and a variation selector
  // is kept after an emoji but escaped after ASCII; a joiner before or after ASCII, or at the end,
  // is escaped.
  const ShownCase cases[] = {
      {"plain text and tab", "plain text, tab\t", "plain text, tab\t", "plain text, tab\t"},
      {"line ends", "CR LF\r\nLF\n", "CR LF\r\nLF\n", "CR LF\\x0d\\x0aLF\\x0a"},
      {"forged line by line feed", "mallory\nComputerName: trusted-pc", "mallory\nComputerName: trusted-pc",
       "mallory\\x0aComputerName: trusted-pc"},
      // A carriage return that ends no line would let the rest overwrite what came before it.
      {"lone carriage return", "attacker\rAuthenticationName: jdoe", "attacker\\x0dAuthenticationName: jdoe",
       "attacker\\x0dAuthenticationName: jdoe"},
      {"carriage return at the end", "cr at the end\r", "cr at the end\\x0d", "cr at the end\\x0d"},
      {"two carriage returns", "two\r\r\n", "two\\x0d\r\n", "two\\x0d\\x0d\\x0a"},
      {"line separator", "a" + Utf8(0x2028) + "b", "a\\u2028b", "a\\u2028b"},
      {"paragraph separator", "a" + Utf8(0x2029) + "b", "a\\u2029b", "a\\u2029b"},
      {"next line", "a" + Utf8(0x85) + "b", "a\\u0085b", "a\\u0085b"},
      {"vertical tab and form feed", "a\vb\fc", "a\\x0bb\\x0cc", "a\\x0bb\\x0cc"},
      {"terminal title", "\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
      {"nul and del", std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f", "nul\\x00del\\x7f"},
      {"c1 control", "csi" + Utf8(0x9B) + "31m", "csi\\u009b31m", "csi\\u009b31m"},
      // Invisible format characters hide or reorder text; their neighbours stay text.
      {"zero width space", "jdoe" + Utf8(0x200B), "jdoe\\u200b", "jdoe\\u200b"},
      {"word joiner", "jd" + Utf8(0x2060) + "oe", "jd\\u2060oe", "jd\\u2060oe"},
      {"byte order mark", Utf8(0xFEFF) + "jdoe", "\\ufeffjdoe", "\\ufeffjdoe"},
      {"soft hyphen", "jd" + Utf8(0xAD) + "oe", "jd\\u00adoe", "jd\\u00adoe"},
      {"right-to-left override", "jdoe" + Utf8(0x202E) + "exe.txt", "jdoe\\u202eexe.txt", "jdoe\\u202eexe.txt"},
      {"bidirectional marks and isolates", Utf8(0x61C) + Utf8(0x200E) + Utf8(0x2066), "\\u061c\\u200e\\u2066",
       "\\u061c\\u200e\\u2066"},
      {"tag characters", "jdoe" + Utf8(0xE0001) + Utf8(0xE0061) + Utf8(0xE007F),
       "jdoe\\U000e0001\\U000e0061\\U000e007f", "jdoe\\U000e0001\\U000e0061\\U000e007f"},
      {"flag of a region: its tags shown", black_flag + Utf8(0xE0067) + Utf8(0xE007F),
       black_flag + "\\U000e0067\\U000e007f", black_flag + "\\U000e0067\\U000e007f"},
      // What joins visible characters stays, so emoji sequences and scripts that need it read right.
      {"emoji joined by a zero width joiner", woman + zwj + laptop, woman + zwj + laptop, woman + zwj + laptop},
      {"emoji with a variation selector, then joined", white_flag + vs16 + zwj + rainbow,
       white_flag + vs16 + zwj + rainbow, white_flag + vs16 + zwj + rainbow},
      {"joiner after ascii hides", "jdoe" + zwj, "jdoe\\u200d", "jdoe\\u200d"},
      {"joiner before ascii hides", woman + zwj + "x", woman + "\\u200dx", woman + "\\u200dx"},
      {"joiner at the end", woman + zwj, woman + "\\u200d", woman + "\\u200d"},
      {"variation selector after ascii", "jdoe" + vs16, "jdoe\\ufe0f", "jdoe\\ufe0f"},
      {"visible text", "\xc3\xa4\xe2\x82\xac\xc2\xa0" + Utf8(0x1F600), "\xc3\xa4\xe2\x82\xac\xc2\xa0" + Utf8(0x1F600),
       "\xc3\xa4\xe2\x82\xac\xc2\xa0" + Utf8(0x1F600)},
      // Bytes that are not UTF-8.
      {"lone byte",
       "lone\x9b"
       "byte",
       "lone\\x9bbyte", "lone\\x9bbyte"},
      {"cut sequence", "cut\xe2\x82", "cut\\xe2\\x82", "cut\\xe2\\x82"},
      {"overlong", "overlong\xc0\xaf", "overlong\\xc0\\xaf", "overlong\\xc0\\xaf"},
      {"encoded surrogate", "surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80", "surrogate\\xed\\xa0\\x80"},
  };
  // The call without a mode must give kept_line_ends, so kKeep is the default.
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShowHiddenCharacters(c.in), c.kept_line_ends);
    EXPECT_EQ(ShowHiddenCharacters(c.in, LineBreaks::kEscape), c.one_value);
  }
}

TEST(ShowHiddenCharactersTest, WideTextIsShownAlike) {
  EXPECT_EQ(ShowHiddenCharacters(std::u16string_view(u"mallory\nComputerName: x\u200b\r\n"), LineBreaks::kEscape),
            u"mallory\\x0aComputerName: x\\u200b\\x0d\\x0a");
  // Without a mode the CR LF and the joined emoji stay, while U+E0041, read from its surrogate
  // pair as one code point, becomes \U000e0041.
  EXPECT_EQ(ShowHiddenCharacters(std::u16string_view(u"line\r\nnext \U0001F469\u200D\U0001F4BB\U000E0041")),
            u"line\r\nnext \U0001F469\u200D\U0001F4BB\\U000e0041");
  // Nothing after a NUL is lost.
  EXPECT_EQ(ShowHiddenCharacters(std::u16string_view(u"a\0b\u200b\0", 5)), u"a\\x00b\\u200b\\x00");
}

}  // namespace

}  // namespace vostrel
