#pragma once
// Conversion between wide (UTF-16) strings and UTF-8 byte strings.
//
// Each input ends at its first NUL. Invalid input never fails the call: every unpaired surrogate, and every
// maximal ill-formed subsequence of UTF-8 (stray continuation bytes, truncated or overlong sequences,
// encoded surrogates, values above U+10FFFF), becomes U+FFFD, the replacement character.

#include <cstddef>
#include <string>
#include <string_view>

namespace vostrel {

std::string WideToUtf8(std::u16string_view text);

std::u16string Utf8ToWide(std::string_view text);
// An absent (null) text gives the empty string.
std::u16string Utf8ToWide(const char* text);

// The UTF-8 sequence at the start of `text` (not empty): its length and code point when well-formed
// (shortest form, no surrogates, at most U+10FFFF); otherwise length 0, and `skip` the length of the
// maximal ill-formed subsequence there, at least 1.
struct Utf8Sequence {
  std::size_t length = 0;
  char32_t code_point = 0;
  std::size_t skip = 1;
};
Utf8Sequence ReadUtf8Sequence(std::string_view text);

}  // namespace vostrel
