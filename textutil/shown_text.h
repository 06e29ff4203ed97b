#pragma once
// Text shown to a person (on a terminal, in the dialog): values are the driver's (or anyone's) text, and
// what a reader cannot see in them must not mislead. Control characters would drive a terminal (move the
// cursor, rewrite the title, hide lines); a carriage return that ends no line returns to the line's start,
// so what follows overwrites it; invisible format characters hide text ("jdoe" and "jdoe" with a zero
// width space read alike) or reorder it (a name ending in U+202E "exe.txt" shows as "txt.exe"); and a line
// break inside a value would pass for a line of its own. All of these are written visibly, as their code.

#include <string>
#include <string_view>

namespace vostrel {

// True for the characters that draw nothing, as the Unicode Character Database says: general category Cf
// and the default ignorable code points (soft hyphen, zero width space and joiners, word joiner, byte
// order mark, bidirectional controls, variation selectors, tag characters, ...).
bool IsInvisibleFormatCharacter(char32_t code_point);

enum class LineBreaks {
  kKeep,    // a line feed, and a carriage return before one, stay: a whole report or message
  kEscape,  // every line break is written as its code: one value, which must stay on its line
};

// `utf8` with everything that would mislead a reader written visibly: C0 controls other than tab (and the
// kept line ends), a lone carriage return and DEL as \xNN; C1 controls, U+2028, U+2029 and the invisible
// format characters as \uNNNN (\UNNNNNNNN beyond U+FFFF); bytes that are not UTF-8 as \xNN. Kept as
// text: the joiners and variation selectors that join visible characters outside ASCII (the zero width
// joiner and non-joiner between two of them, a variation selector after one), which emoji sequences and
// some scripts need.
std::string ShowHiddenCharacters(std::string_view utf8, LineBreaks line_breaks = LineBreaks::kKeep);

// The same for a wide text.
std::u16string ShowHiddenCharacters(std::u16string_view text, LineBreaks line_breaks = LineBreaks::kKeep);

}  // namespace vostrel
