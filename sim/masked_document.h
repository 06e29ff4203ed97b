#pragma once
// The published document with the password's content hidden: the tools show the password only as its
// length, also in the document's raw form, unless asked for it.

#include <string>
#include <string_view>

// `document` with the content of every AuthenticationPassword element replaced by one '*' per character
// (a character or entity reference counts as one). Everything else stays byte for byte.
std::string MaskPassword(std::string_view document);
