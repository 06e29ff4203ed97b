#pragma once
// Reading and writing one value as the text of a named child element.

#include <cstdint>
#include <string>
#include <string_view>

class TiXmlElement;

namespace vostrel {
// Appends <name>value</name> as the last child of `parent`, with a text node even for an empty value.
// With `replace_existing`, the first existing child of that name is removed first. True when appended.
bool SetChildValue(TiXmlElement* parent, std::u16string_view name, std::u16string_view value, bool replace_existing);
// The integer form writes the value in decimal ("%d").
bool SetChildValue(TiXmlElement* parent, std::u16string_view name, std::int32_t value, bool replace_existing);

// Reads the first child element of that name. Only its first child node counts, and only when it is text
// (CDATA included). Text form: the text, or empty when the element has none; unchanged when the element is
// missing.
void GetChildValue(const TiXmlElement* parent, std::u16string_view name, std::u16string& value);
// Integer form: the decimal reading by the C library's rules (leading white space, one optional sign,
// digits up to the first non-digit, no digit gives 0), clamped to the 32-bit range; unchanged when the
// element is missing or has no text.
void GetChildValue(const TiXmlElement* parent, std::u16string_view name, std::int32_t& value);

}  // namespace vostrel
