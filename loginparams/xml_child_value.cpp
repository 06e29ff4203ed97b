/*
 * Stores and reads single values as the text of a named child element of a TinyXML element,
 * converting between the UTF-16 strings callers use and the UTF-8 strings TinyXML holds. The
 * integer setter formats in decimal and hands off to the text setter; the integer getter parses
 * with strtoll and clamps. Both getters leave the output untouched when the parent or child is
 * absent, so a preset default survives.
 */
#include "loginparams/xml_child_value.h"

#include <tinyxml.h>

#include <cstdlib>
#include <limits>

#include "textutil/format_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// The value text of `element`: its first child node when that is a text node.
const char* ValueText(const TiXmlElement& element) {
  const TiXmlNode* first = element.FirstChild();
  // An element whose first child is a comment or element yields null even when text follows it.
  if (first == nullptr || first->ToText() == nullptr) return nullptr;
  return first->Value();
}

}  // namespace

bool SetChildValue(TiXmlElement* parent, std::u16string_view name, std::u16string_view value, bool replace_existing) {
  if (parent == nullptr) return false;
  const std::string utf8_name = WideToUtf8(name);
  if (replace_existing) {
    // Only the first match goes; any further children of that name stay, and the new one is
    // appended after them.
    if (TiXmlElement* existing = parent->FirstChildElement(utf8_name)) parent->RemoveChild(existing);
  }
  // LinkEndChild takes ownership of the new element, so the parent deletes it.
  TiXmlNode* child = parent->LinkEndChild(new TiXmlElement(utf8_name));
  if (child == nullptr) return false;
  child->LinkEndChild(new TiXmlText(WideToUtf8(value)));
  return true;
}

bool SetChildValue(TiXmlElement* parent, std::u16string_view name, std::int32_t value, bool replace_existing) {
  return SetChildValue(parent, name, FormatText(u"%d", value), replace_existing);
}

void GetChildValue(const TiXmlElement* parent, std::u16string_view name, std::u16string& value) {
  if (parent == nullptr) return;
  const TiXmlElement* element = parent->FirstChildElement(WideToUtf8(name));
  if (element == nullptr) return;
  const char* text = ValueText(*element);
  // An element present but without leading text clears the value rather than keeping it.
  value = text != nullptr ? Utf8ToWide(text) : std::u16string();
}

void GetChildValue(const TiXmlElement* parent, std::u16string_view name, std::int32_t& value) {
  if (parent == nullptr) return;
  const TiXmlElement* element = parent->FirstChildElement(WideToUtf8(name));
  if (element == nullptr) return;
  const char* text = ValueText(*element);
  if (text == nullptr) return;
  // long long holds every 32-bit value, so clamping after the C reading gives the 32-bit limits on every
  // platform, whatever the width of long.
  const long long number = std::strtoll(text, nullptr, 10);
  // For example "4000000000" reads as 4000000000 and is stored as 2147483647.
  if (number > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  } else if (number < std::numeric_limits<std::int32_t>::min()) {
    value = std::numeric_limits<std::int32_t>::min();
  } else {
    value = static_cast<std::int32_t>(number);
  }
}

}  // namespace vostrel
