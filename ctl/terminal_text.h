#pragma once
// Text from the segment shown on a terminal: field values are the driver's (or anyone's) bytes, and raw
// control characters in them would drive the terminal (move the cursor, rewrite the title, hide lines).
// A carriage return that ends no line returns to the line's start, so what follows overwrites it, and the
// invisible format characters that reorder or hide text make a value read as another (a name ending in
// U+202E "exe.txt" shows as "txt.exe"): both are written visibly too.

#include <string>
#include <string_view>

namespace vostrel {

// True for the invisible format characters that reorder or hide text: U+061C, U+200E, U+200F,
// U+202A to U+202E and U+2066 to U+2069.
bool IsBidiFormatCharacter(char32_t code_point);

// `utf8` with every control character other than tab, line feed and a carriage return before a line feed
// written visibly: C0 controls, a lone carriage return and DEL as \xNN, C1 controls and the format
// characters of IsBidiFormatCharacter as \uNNNN, and bytes that are not UTF-8 as \xNN.
std::string EscapeControlCharacters(std::string_view utf8);

}  // namespace vostrel
