#pragma once
// Conversion between wide (UTF-16) strings and UTF-8 byte strings.
//
// Each input ends at its first NUL. Invalid input never fails the call: every unpaired surrogate, and every
// maximal ill-formed subsequence of UTF-8 (stray continuation bytes, truncated or overlong sequences,
// encoded surrogates, values above U+10FFFF), becomes U+FFFD, the replacement character.

#include <string>
#include <string_view>

std::string WideToUtf8(std::u16string_view text);

std::u16string Utf8ToWide(std::string_view text);
// An absent (null) text gives the empty string.
std::u16string Utf8ToWide(const char* text);
