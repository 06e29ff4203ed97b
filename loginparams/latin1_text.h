#pragma once
// One byte per UTF-16 code unit: the conversions of the byte-string forms of the passphrase cipher.

#include <string>
#include <string_view>

namespace vostrel {

// Every byte becomes the code unit of the same value (the bytes read as Latin-1).
std::u16string WidenLatin1(std::string_view bytes);

// Same length as `text`: each code unit up to 255 becomes the byte of that value. At the first code unit
// above 255 the conversion stops and the remaining bytes are NUL.
std::string NarrowLatin1(std::u16string_view text);

}  // namespace vostrel
