#include "ctl/terminal_text.h"

#include <cstdio>

#include "textutil/utf_convert.h"

namespace {

// `prefix`, then `value` as `width` lower-case hexadecimal digits.
void AppendHex(std::string& out, std::string_view prefix, unsigned value, int width) {
  out += prefix;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) out += "0123456789abcdef"[(value >> shift) & 0xFu];
}

}  // namespace

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = ReadUtf8Sequence(utf8).length;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (length == 0) {
      AppendHex(out, "\\x", lead, 2);
      utf8.remove_prefix(1);
      continue;
    }
    if (length == 1 && ((lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') || lead == 0x7F)) {
      AppendHex(out, "\\x", lead, 2);
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0) {
      AppendHex(out, "\\u", static_cast<unsigned char>(utf8[1]), 4);  // U+0080 to U+009F
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return out;
}
