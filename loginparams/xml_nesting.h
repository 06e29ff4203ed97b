#pragma once
// How deeply the XML parser will nest the elements of a text, found without parsing it.
//
// The parser descends one level of recursion per element, so a text of a few thousand nested elements
// exhausts a small thread stack. A record is a root element with one level of children; texts nested far
// deeper are refused before the parser ever sees them.

#include <string_view>

namespace vostrel {

// Deeper than any record needs by a wide margin; far below what a 256 KiB stack survives.
inline constexpr int kMaxXmlNesting = 32;

// The deepest element nesting that the parser reaches in `text` (which ends at its first NUL, as for the
// parser): 0 for a text without elements, 1 for a root element without children. The text is read the
// way the parser reads it, in each character coding it may choose (a multi-byte UTF-8 lead byte swallows
// the bytes behind it, a quote or '>' inside an attribute value ends nothing), so that no markup hidden
// from this count reaches the parser. Where the parser would stop at an error, the count may go on.
int XmlNestingDepth(std::string_view text);

}  // namespace vostrel
