/*
 * Converts between UTF-16 and UTF-8 one code point at a time. WideToUtf8 pairs surrogates and
 * encodes each code point with AppendUtf8. Utf8ToWide calls ReadUtf8Sequence repeatedly to decode
 * or measure one sequence, then writes the result with AppendUtf16. Both cut their input at the
 * first NUL, and each invalid piece becomes U+FFFD.
 */
#include "textutil/utf_convert.h"

#include <cstdint>

namespace vostrel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

template <typename CharT>
std::basic_string_view<CharT> UpToNul(std::basic_string_view<CharT> text) {
  const auto nul = text.find(CharT{});
  return nul == std::basic_string_view<CharT>::npos ? text : text.substr(0, nul);
}

void AppendUtf8(std::string& out, char32_t cp) {
  auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(static_cast<unsigned char>(value))); };
  if (cp < 0x80) {
    byte(cp);
  } else if (cp < 0x800) {
    byte(0xC0 | (cp >> 6));
    byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    byte(0xE0 | (cp >> 12));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  } else {
    byte(0xF0 | (cp >> 18));
    byte(0x80 | ((cp >> 12) & 0x3F));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      AppendUtf8(out, cp);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

Utf8Sequence ReadUtf8Sequence(std::string_view text) {
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return {1, lead, 1};
  // Length and the valid range of the second byte for each lead byte (Unicode table 3-7); everything
  // outside these rules is ill-formed.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Raising the lower bound after E0 and F0 rejects overlong forms. Lowering the upper bound
    // after ED and F4 rejects encoded surrogates and values above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // C0, C1, F5..FF and continuation bytes cannot start a sequence, so one byte is skipped.
  if (length == 0) return {0, 0, 1};
  // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so 0xE2 contributes 2.
  char32_t cp = lead & (0xFFu >> (length + 1));
  std::size_t taken = 1;
  for (; taken < length && taken < text.size(); ++taken) {
    const unsigned char next = at(taken);
    const unsigned char lo = taken == 1 ? low : 0x80;
    const unsigned char hi = taken == 1 ? high : 0xBF;
    if (next < lo || next > hi) break;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  if (taken == length) return {length, cp, length};
  // taken counts the lead and the continuation bytes that fit. For "\xE2\x82A" it is 2, so
  // decoding resumes at 'A'.
  return {0, 0, taken};
}

std::u16string Utf8ToWide(std::string_view text) {
  text = UpToNul(text);
  std::u16string out;
  // Each byte yields at most one UTF-16 unit (a four-byte sequence yields two), so this bound is
  // never exceeded.
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = ReadUtf8Sequence(text);
    // A maximal ill-formed subsequence is replaced once, and decoding resumes at the byte that broke it.
    AppendUtf16(out, sequence.length != 0 ? sequence.code_point : kReplacement);
    text.remove_prefix(sequence.length != 0 ? sequence.length : sequence.skip);
  }
  return out;
}

std::u16string Utf8ToWide(const char* text) {
  if (text == nullptr) return {};
  return Utf8ToWide(std::string_view(text));
}

}  // namespace vostrel
