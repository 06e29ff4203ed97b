#include "app/main_icon.h"

#include <cstdint>
#include <cstring>

namespace vostrel {

namespace {

// A white telephone handset on a blue tile, with a yellow signal dot.
constexpr const char* kArt[16] = {
    "..BBBBBBBBBBBB..",  //
    ".BbbbbbbbbbbbbB.",  //
    "BbbwwwbbbbbyybbB",  //
    "BbwwwwbbbbyyyybB",  //
    "BbwwwbbbbbyyyybB",  //
    "BbwwbbbbbbbyybbB",  //
    "BbwwbbbbbbbbbbbB",  //
    "BbwwwbbbbbbbbbbB",  //
    "BbbwwbbbbbbbbbbB",  //
    "BbbwwwbbbbbbbbbB",  //
    "BbbbwwwbbbbwwbbB",  //
    "BbbbbwwwbbwwwwbB",  //
    "BbbbbbwwwwwwwbbB",  //
    "BbbbbbbwwwwwbbbB",  //
    ".BbbbbbbbbbbbbB.",  //
    "..BBBBBBBBBBBB..",  //
};

std::uint32_t Colour(char c) {
  switch (c) {
    case 'B':
      return 0xFF1F3F7Fu;
    case 'b':
      return 0xFF2F6FBFu;
    case 'w':
      return 0xFFFFFFFFu;
    case 'y':
      return 0xFFFFC81Eu;
    default:
      return 0x00000000u;  // transparent
  }
}

}  // namespace

Icon LoadMainIcon() {
  Icon icon;
  icon.width = 16;
  icon.height = 16;
  icon.pixels.reserve(256);
  for (const char* row : kArt) {
    for (std::size_t x = 0; x < 16 && row[x] != '\0'; ++x) icon.pixels.push_back(Colour(row[x]));
  }
  icon.pixels.resize(256, 0);
  return icon;
}

}  // namespace vostrel
