#pragma once
// Bytes as xxd shows them, for looking at what the driver wrote when it is not a document.

#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// One line per 16 bytes: the offset (8 hexadecimal digits), ": ", the bytes in groups of two, then the
// printable ASCII characters with '.' for every other byte:
//   "00000000: 3c3f 786d 6c20 7665 7273 696f 6e3d 2231  <?xml version=\"1"
std::vector<std::string> HexDumpLines(std::string_view bytes);

}  // namespace vostrel
