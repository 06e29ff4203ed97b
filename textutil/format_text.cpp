/*
 * Implements the checked printf-style formatter. FormatArgs cuts the format at its first NUL and
 * passes it to Format. Format copies literal code units, parses each conversion's flags and width,
 * takes the next collected argument, and appends it padded. A dangling '%', a kind mismatch, too
 * few or too many arguments, or a width or result beyond kFormatLongestResult makes Format return
 * nullopt, which FormatArgs turns into the empty string.
 */
#include "textutil/format_text.h"

#include <optional>

namespace vostrel::textutil_detail {
namespace {

constexpr std::size_t kLargestResult = kFormatLongestResult;

std::u16string_view UpToNul(std::u16string_view text) {
  const auto nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

struct Conversion {
  bool left = false;
  bool zero = false;
  std::size_t width = 0;
};

// Appends `body` padded to the conversion's width. `sign_length` leading code units stay in front of zero padding.
void AppendPadded(std::u16string& out, std::u16string_view body, const Conversion& conversion,
                  std::size_t sign_length) {
  // For width 5 and body "-42", pad is 2, and zero padding with sign_length 1 gives "-0042".
  const std::size_t pad = conversion.width > body.size() ? conversion.width - body.size() : 0;
  if (conversion.left) {
    out.append(body);
    out.append(pad, u' ');
  } else if (conversion.zero) {
    out.append(body.substr(0, sign_length));
    out.append(pad, u'0');
    out.append(body.substr(sign_length));
  } else {
    out.append(pad, u' ');
    out.append(body);
  }
}

void AppendInteger(std::u16string& out, std::int32_t value, const Conversion& conversion) {
  // Eleven code units suffice even for "-2147483648"; digits are written backwards from the end.
  char16_t digits[12];
  std::size_t at = sizeof digits / sizeof digits[0];
  // Work in the unsigned domain so that INT32_MIN has a magnitude.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[--at] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = u'-';
  const std::u16string_view body(digits + at, std::size(digits) - at);
  AppendPadded(out, body, conversion, value < 0 ? 1u : 0u);
}

std::optional<std::u16string> Format(std::u16string_view format, std::span<const FormatArg> args) {
  std::u16string out;
  std::size_t next_arg = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
    } else {
      if (++i == format.size()) return std::nullopt;
      if (format[i] == u'%') {
        out.push_back(u'%');
        continue;
      }
      Conversion conversion;
      // Flags may repeat; if both are set, AppendPadded tests left first, so '-' wins.
      for (; i < format.size() && (format[i] == u'-' || format[i] == u'0'); ++i) {
        (format[i] == u'-' ? conversion.left : conversion.zero) = true;
      }
      for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i) {
        conversion.width = conversion.width * 10 + static_cast<std::size_t>(format[i] - u'0');
        // Checking after every digit keeps a long digit run from overflowing size_t, and no larger
        // width could ever fit.
        if (conversion.width > kLargestResult) return std::nullopt;
      }
      if (i == format.size() || next_arg == args.size()) return std::nullopt;
      const FormatArg& arg = args[next_arg++];
      switch (format[i]) {
        case u'd':
        case u'i':
          if (arg.kind != FormatArg::Kind::kInteger) return std::nullopt;
          AppendInteger(out, arg.integer, conversion);
          break;
        case u's':
          if (arg.kind != FormatArg::Kind::kText) return std::nullopt;
          // Zero padding applies only to integers, so a text is padded with spaces.
          conversion.zero = false;
          AppendPadded(out, UpToNul(arg.text), conversion, 0);
          break;
        default:
          return std::nullopt;
      }
    }
    // Checked after each format code unit, so output that grows too long fails at once.
    if (out.size() > kLargestResult) return std::nullopt;
  }
  // Unused arguments are a mismatch too.
  if (next_arg != args.size()) return std::nullopt;
  return out;
}

}  // namespace

std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args) {
  std::optional<std::u16string> text = Format(UpToNul(format), args);
  if (!text || text->size() > kLargestResult) return {};
  return std::move(*text);
}

}  // namespace vostrel::textutil_detail
