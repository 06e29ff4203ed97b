/*
 * Converts between bytes and UTF-16 one code unit per byte, reading the bytes as Latin-1.
 */
#include "loginparams/latin1_text.h"

namespace vostrel {

std::u16string WidenLatin1(std::string_view bytes) {
  std::u16string wide(bytes.size(), u'\0');
  // Going through unsigned char makes 0xA7 widen to U+00A7 rather than a negative value.
  for (std::size_t i = 0; i < bytes.size(); ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
  return wide;
}

std::string NarrowLatin1(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size() && text[i] <= 0xFF; ++i) bytes[i] = static_cast<char>(text[i]);
  return bytes;
}

}  // namespace vostrel
