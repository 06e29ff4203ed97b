#pragma once
// The published document with the password's content hidden: the tools show the password only as its
// length, also in the document's raw form, unless asked for it.

#include <string>
#include <string_view>

namespace vostrel {

// `document` with the content of every AuthenticationPassword element replaced by one '*' per character
// (a character or entity reference counts as one). Everything else stays byte for byte.
//
// The masking works on the text, and a document can hide where its password is from a text scan (markup
// inside declarations or quotes). So the result is read back as the tools read records: when the password
// the record reader finds in `document` would still come out of the masked text, the result is instead
// the record written anew, with its password as one '*' per character, and `rewritten` says so.
std::string MaskPassword(std::string_view document, bool* rewritten = nullptr);

}  // namespace vostrel
