#include "ctl/terminal_text.h"

#include <cstdio>

#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// `prefix`, then `value` as `width` lower-case hexadecimal digits.
void AppendHex(std::string& out, std::string_view prefix, unsigned value, int width) {
  out += prefix;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) out += "0123456789abcdef"[(value >> shift) & 0xFu];
}

}  // namespace

bool IsBidiFormatCharacter(char32_t code_point) {
  return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x202A && code_point <= 0x202E) || (code_point >= 0x2066 && code_point <= 0x2069);
}

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Sequence sequence = ReadUtf8Sequence(utf8);
    const std::size_t length = sequence.length;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (length == 0) {
      AppendHex(out, "\\x", lead, 2);
      utf8.remove_prefix(1);
      continue;
    }
    // A carriage return before a line feed ends a line (the report's CR LF); any other one rewinds it.
    const bool line_end = lead == '\r' && utf8.size() > 1 && utf8[1] == '\n';
    if (length == 1 && ((lead < 0x20 && lead != '\t' && lead != '\n' && !line_end) || lead == 0x7F)) {
      AppendHex(out, "\\x", lead, 2);
    } else if ((length == 2 && lead == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0) ||
               IsBidiFormatCharacter(sequence.code_point)) {
      AppendHex(out, "\\u", static_cast<unsigned>(sequence.code_point), 4);  // U+0080 to U+009F, format
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace vostrel
