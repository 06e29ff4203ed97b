#include "textutil/shown_text.h"

#include <algorithm>
#include <iterator>

#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Sorted, neither overlapping nor adjacent.
constexpr CodePointRange kInvisibleRanges[] = {
#include "invisible_ranges.inc"
};

// `prefix`, then `value` as `width` lower-case hexadecimal digits.
void AppendHex(std::string& out, std::string_view prefix, unsigned value, int width) {
  out += prefix;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) out += "0123456789abcdef"[(value >> shift) & 0xFu];
}

void AppendCodePointEscape(std::string& out, char32_t code_point) {
  if (code_point > 0xFFFF) {
    AppendHex(out, "\\U", static_cast<unsigned>(code_point), 8);
  } else {
    AppendHex(out, "\\u", static_cast<unsigned>(code_point), 4);
  }
}

bool IsJoiner(char32_t code_point) { return code_point == 0x200C || code_point == 0x200D; }

bool IsVariationSelector(char32_t code_point) {
  return (code_point >= 0xFE00 && code_point <= 0xFE0F) || (code_point >= 0xE0100 && code_point <= 0xE01EF) ||
         (code_point >= 0x180B && code_point <= 0x180D) || code_point == 0x180F;
}

// A character outside ASCII that draws something (joiners and selectors attach only to such).
bool IsVisibleBeyondAscii(char32_t code_point) {
  return code_point >= 0xA0 && code_point != 0x2028 && code_point != 0x2029 && !IsInvisibleFormatCharacter(code_point);
}

}  // namespace

bool IsInvisibleFormatCharacter(char32_t code_point) {
  const auto* const end = std::end(kInvisibleRanges);
  const auto* const range = std::upper_bound(std::begin(kInvisibleRanges), end, code_point,
                                             [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return range != std::begin(kInvisibleRanges) && code_point <= std::prev(range)->last;
}

std::string ShowHiddenCharacters(std::string_view utf8, LineBreaks line_breaks) {
  const bool keep_line_ends = line_breaks == LineBreaks::kKeep;
  std::string out;
  out.reserve(utf8.size());
  // Whether the character before is one a joiner or variation selector may attach to.
  bool after_visible = false;
  while (!utf8.empty()) {
    const Utf8Sequence sequence = ReadUtf8Sequence(utf8);
    const std::size_t length = sequence.length;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (length == 0) {
      AppendHex(out, "\\x", lead, 2);
      utf8.remove_prefix(1);
      after_visible = false;
      continue;
    }
    const char32_t code_point = sequence.code_point;
    const std::string_view rest = utf8.substr(length);
    bool shown = true;
    if (code_point < 0x20 || code_point == 0x7F) {
      // A carriage return before a line feed ends a line (the report's CR LF); any other one rewinds it.
      const bool line_end = code_point == '\n' || (code_point == '\r' && rest.starts_with('\n'));
      shown = code_point == '\t' || (keep_line_ends && line_end);
      if (!shown) AppendHex(out, "\\x", static_cast<unsigned>(code_point), 2);
    } else if ((code_point >= 0x80 && code_point < 0xA0) || code_point == 0x2028 || code_point == 0x2029) {
      shown = false;
      AppendCodePointEscape(out, code_point);
    } else if (IsInvisibleFormatCharacter(code_point)) {
      bool attached = false;
      if (IsVariationSelector(code_point)) {
        attached = after_visible;
      } else if (IsJoiner(code_point) && after_visible && !rest.empty()) {
        const Utf8Sequence next = ReadUtf8Sequence(rest);
        attached = next.length != 0 && IsVisibleBeyondAscii(next.code_point);
      }
      shown = attached;
      if (!shown) AppendCodePointEscape(out, code_point);
    }
    if (shown) out.append(utf8.substr(0, length));
    // A kept selector still joins what follows (a flag's selector before a zero width joiner).
    after_visible = shown && (IsVisibleBeyondAscii(code_point) || IsVariationSelector(code_point));
    utf8.remove_prefix(length);
  }
  return out;
}

std::u16string ShowHiddenCharacters(std::u16string_view text, LineBreaks line_breaks) {
  // The conversions end at a NUL: the text is taken piece by piece, so that nothing after one is lost.
  std::u16string out;
  for (std::size_t start = 0;;) {
    const std::size_t nul = text.find(u'\0', start);
    out += Utf8ToWide(ShowHiddenCharacters(WideToUtf8(text.substr(start, nul - start)), line_breaks));
    if (nul == std::u16string_view::npos) break;
    out += u"\\x00";
    start = nul + 1;
  }
  return out;
}

}  // namespace vostrel
