// What the tools write of the record: control characters made visible for a terminal, the password's
// content hidden in the document.
#include "ctl/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "ctl/masked_document.h"
#include "loginparams/login_params.h"

namespace vostrel {

namespace {

TEST(EscapeControlCharactersTest, ControlsBecomeVisibleAndTextStays) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text, tab\tCR LF\r\nLF\n", "plain text, tab\tCR LF\r\nLF\n"},
      // A carriage return that ends no line would let the rest overwrite what came before it.
      {"attacker\rAuthenticationName: jdoe", "attacker\\x0dAuthenticationName: jdoe"},
      {"cr at the end\r", "cr at the end\\x0d"},
      {"two\r\r\n", "two\\x0d\r\n"},
      // Format characters that reorder or hide text; their neighbours stay text.
      {"jdoe\xe2\x80\xae"
       "exe.txt",
       "jdoe\\u202eexe.txt"},
      {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f", "\\u061c\\u200e\\u200f"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"},  // ä € 😀
      {"csi\xc2\x9b"
       "31m",
       "csi\\u009b31m"},         // C1 control in UTF-8
      {"\xc2\xa0", "\xc2\xa0"},  // no-break space is text
      {"lone\x9b"
       "byte",
       "lone\\x9bbyte"},
      {"cut\xe2\x82", "cut\\xe2\\x82"},
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
      {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.in), c.out) << c.in;
}

TEST(MaskPasswordTest, OnlyThePasswordsContentIsHidden) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"<R><AuthenticationName>jdoe</AuthenticationName><AuthenticationPassword>secret</AuthenticationPassword></R>",
       "<R><AuthenticationName>jdoe</AuthenticationName><AuthenticationPassword>******</AuthenticationPassword></R>"},
      {"<AuthenticationPassword>p&amp;\xc3\xa4</AuthenticationPassword>",
       "<AuthenticationPassword>***</AuthenticationPassword>"},
      {"<AuthenticationPassword/><AuthenticationPassword />", "<AuthenticationPassword/><AuthenticationPassword />"},
      {"<AuthenticationPassword a=\"x/>\">secret</AuthenticationPassword>",
       "<AuthenticationPassword a=\"x/>\">******</AuthenticationPassword>"},
      {"<AuthenticationPasswordHint>kept</AuthenticationPasswordHint>",
       "<AuthenticationPasswordHint>kept</AuthenticationPasswordHint>"},
      {"<a><AuthenticationPassword>one</AuthenticationPassword><AuthenticationPassword>two</AuthenticationPassword>",
       "<a><AuthenticationPassword>***</AuthenticationPassword><AuthenticationPassword>***</AuthenticationPassword>"},
      {"<AuthenticationPassword>cut off", "<AuthenticationPassword>*******"},
      {"<AuthenticationPassword a=\"never closed secret", "<AuthenticationPassword***********************"},
      {"no record at all", "no record at all"},
  };
  for (const auto& c : cases) {
    bool rewritten = true;
    EXPECT_EQ(MaskPassword(c.in, &rewritten), c.out) << c.in;
    EXPECT_FALSE(rewritten);
  }
}

// Markup in a declaration or a comment can hide from a text scan where the password is; the result is read
// back, and when the password would still show, the record is written anew with it masked.
TEST(MaskPasswordTest, APasswordHiddenFromTheTextScanIsStillNotShown) {
  const std::string record =
      "<VostrelLoginParams Version=\"1.0\"><AuthenticationName>jdoe</AuthenticationName>"
      "<AuthenticationPassword>secret</AuthenticationPassword></VostrelLoginParams>";
  for (const std::string& document : {"<?x <AuthenticationPassword a='''?>" + record,
                                      "<!-- <AuthenticationPassword a=\" -->" + record + "<!-- \" -->"}) {
    bool rewritten = false;
    const std::string masked = MaskPassword(document, &rewritten);
    EXPECT_EQ(masked.find("secret"), std::string::npos) << masked;
    VostrelLoginParams read;
    ASSERT_TRUE(read.FromXml(masked.c_str(), "")) << masked;
    EXPECT_EQ(read.AuthenticationPassword, u"******");
    EXPECT_EQ(read.AuthenticationName, u"jdoe");
    EXPECT_TRUE(rewritten);
  }
}

}  // namespace

}  // namespace vostrel
