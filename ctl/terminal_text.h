#pragma once
// Text from the segment shown on a terminal: field values are the driver's (or anyone's) bytes, and raw
// control characters in them would drive the terminal (move the cursor, rewrite the title, hide lines).

#include <string>
#include <string_view>

// `utf8` with every control character other than tab, line feed and carriage return written visibly: C0
// controls and DEL as \xNN, C1 controls as \uNNNN, and bytes that are not UTF-8 as \xNN.
std::string EscapeControlCharacters(std::string_view utf8);
