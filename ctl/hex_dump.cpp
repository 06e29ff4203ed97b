/*
 * Builds each line from one 16-byte chunk of the input: an offset head, the bytes as hexadecimal
 * digits in pairs, padding to a fixed width, then the printable text. Because of the padding the
 * text column starts at the same place even on a short last line. Empty input gives no lines.
 */
#include "ctl/hex_dump.h"

#include <cstdio>
#include <utility>

namespace vostrel {

namespace {

// The step of the offset loop, so each head is 16 more than the last: 00000000, 00000010,
// 00000020.
constexpr std::size_t kBytesPerLine = 16;
// The hexadecimal column of a full line: 16 bytes in 8 groups with a space between groups.
constexpr std::size_t kHexWidth = kBytesPerLine * 2 + kBytesPerLine / 2 - 1;

}  // namespace

std::vector<std::string> HexDumpLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) {
    const std::string_view chunk = bytes.substr(offset, kBytesPerLine);
    char head[32];
    std::snprintf(head, sizeof head, "%08zx: ", offset);
    std::string hex;
    std::string text;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const auto byte = static_cast<unsigned char>(chunk[i]);
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", byte);
      // A space before every even index except the first, so bytes 0-1, 2-3 and so on pair up:
      // "3c3f 786d".
      if (i > 0 && i % 2 == 0) hex += ' ';
      hex += digits;
      // Only 0x20 through 0x7e are shown as themselves; tabs, line ends and UTF-8 bytes all show
      // as '.'.
      text += byte >= 0x20 && byte < 0x7f ? static_cast<char>(byte) : '.';
    }
    // Pads a short last line to 39 columns, which is 32 digits and 7 spaces. For 3 bytes, "3c3f
    // 78" grows from 7 characters to 39.
    hex.resize(kHexWidth, ' ');
    std::string line = head;
    line += hex;
    line += "  ";
    line += text;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vostrel
