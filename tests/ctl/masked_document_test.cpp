// The document the tools print: the password's content hidden.
#include "ctl/masked_document.h"

#include <gtest/gtest.h>

#include <string>

#include "loginparams/login_params.h"

namespace vostrel {

namespace {

// MaskPassword hides each character of a password element's content with one asterisk. An entity
// or a multi-byte UTF-8 character counts as one: "p&amp;\xc3\xa4" is p, & and ä, so three
// asterisks. Empty and self-closing elements stay as they are, and so does a longer element name
// such as AuthenticationPasswordHint. A "/>" inside a quoted attribute does not end the tag.
// Content with no closing tag is masked to the end of the input. A tag whose attribute quote never
// closes has everything after the element name masked.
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
    // rewritten starts true, so the check below proves that MaskPassword itself reports false
    // whenever the text scan alone was enough.
    EXPECT_EQ(MaskPassword(c.in, &rewritten), c.out) << c.in;
    EXPECT_FALSE(rewritten);
  }
}

// Markup in a declaration or a comment can hide from a text scan where the password is; the result is read
// back, and when the password would still show, the record is written anew with it masked.
TEST(MaskPasswordTest, APasswordHiddenFromTheTextScanIsStillNotShown) {
  // A complete record whose password "secret" must not survive either decoy placed in front of it.
  const std::string record =
      "<VostrelLoginParams Version=\"1.0\"><AuthenticationName>jdoe</AuthenticationName>"
      "<AuthenticationPassword>secret</AuthenticationPassword></VostrelLoginParams>";
  // Each decoy opens a password tag with a quote inside a processing instruction or a comment. A
  // scan that follows that quote loses track of where the real element is.
  for (const std::string& document : {"<?x <AuthenticationPassword a='''?>" + record,
                                      "<!-- <AuthenticationPassword a=\" -->" + record + "<!-- \" -->"}) {
    // rewritten starts false here, so only MaskPassword's own report can satisfy the final check.
    bool rewritten = false;
    const std::string masked = MaskPassword(document, &rewritten);
    EXPECT_EQ(masked.find("secret"), std::string::npos) << masked;
    VostrelLoginParams read;
    // Parsing the result must succeed. Hiding the password by making the record unreadable would
    // not pass.
    ASSERT_TRUE(read.FromXml(masked.c_str(), "")) << masked;
    // Six asterisks, one per character of "secret", and the name untouched: the rewritten record
    // keeps the same masking rule as the text scan.
    EXPECT_EQ(read.AuthenticationPassword, u"******");
    EXPECT_EQ(read.AuthenticationName, u"jdoe");
    EXPECT_TRUE(rewritten);
  }
}

}  // namespace

}  // namespace vostrel
