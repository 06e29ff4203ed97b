#include "sim/terminal_text.h"

#include <cstdio>

namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// Length of the well-formed UTF-8 sequence at the start of `text` (shortest form, no surrogates, at most
// U+10FFFF), or 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  // The second byte's range, narrowed for E0 and F0 against overlong forms, for ED against
  // surrogates and for F4 against values above U+10FFFF.
  unsigned low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = SequenceLength(utf8);
    const auto lead = static_cast<unsigned char>(utf8[0]);
    // Only this one byte is escaped and the next is tried afresh: a truncated E2 82 at the end
    // shows as \xe2\x82.
    if (length == 0) {
      AppendHex(out, "\\x%02x", lead);
      utf8.remove_prefix(1);
      continue;
    }
    if (length == 1 && ((lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') || lead == 0x7F)) {
      AppendHex(out, "\\x%02x", lead);
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0) {
      AppendHex(out, "\\u%04x", static_cast<unsigned char>(utf8[1]));  // U+0080 to U+009F
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return out;
}
