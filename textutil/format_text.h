#pragma once
// printf-style formatting into a new wide (UTF-16) string.
//
// Conversions: %s (a wide text), %d and %i (a signed 32-bit integer), an optional '-' (left-justify) or
// '0' (zero-pad) flag and a width, and %% for a percent sign. Arguments are checked: a type that no
// conversion takes does not compile, and a mismatch between the format and the arguments (wrong kind,
// too few, too many, an unknown conversion) gives the empty string. Like the platform's formatter, the
// format and every %s argument end at their first NUL.
//
// The result must fit the largest buffer of the growing formatter, 278528 code units with the
// terminating NUL; a longer result is the empty string, never a truncated one.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vostrel {

namespace textutil_detail {

struct FormatArg {
  enum class Kind { kInteger, kText };
  Kind kind;
  std::int32_t integer = 0;
  std::u16string_view text;
};

inline FormatArg MakeFormatArg(std::int32_t value) { return {FormatArg::Kind::kInteger, value, {}}; }
inline FormatArg MakeFormatArg(std::u16string_view value) { return {FormatArg::Kind::kText, 0, value}; }

// Formats with already collected arguments.
std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args);

}  // namespace textutil_detail

// The longest result: the largest buffer of the growing formatter (1024 * (k + 1) * (k + 2) code units in
// its try k, 16 tries) less its terminating NUL.
inline constexpr std::size_t kFormatLongestResult = 1024 * 16 * 17 - 1;

template <typename T>
concept FormatTextArgument =
    !std::same_as<std::remove_cvref_t<T>, std::nullptr_t> &&
    (std::same_as<std::remove_cvref_t<T>, std::int32_t> || std::convertible_to<const T&, std::u16string_view>);

template <FormatTextArgument... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
  const textutil_detail::FormatArg collected[sizeof...(Args) + 1] = {textutil_detail::MakeFormatArg(args)...,
                                                                     textutil_detail::FormatArg{}};
  return textutil_detail::FormatArgs(format, std::span(collected, sizeof...(Args)));
}

}  // namespace vostrel
