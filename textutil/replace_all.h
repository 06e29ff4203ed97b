#pragma once
// Replacement of every occurrence of one text in a wide string by another.

#include <cstddef>
#include <string>
#include <string_view>

namespace vostrel {

// Replaces the occurrences of `find` in `text`, left to right and without overlap; text that a replacement
// inserted is never searched again. An empty (or absent) `find` changes nothing. Returns the number of
// replacements made.
std::size_t ReplaceAll(std::u16string& text, std::u16string_view find, std::u16string_view replacement);

}  // namespace vostrel
