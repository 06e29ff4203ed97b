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
  icon.render = [](int size) { return RenderIconDrawing(MainIconDrawing(), size); };
  return icon;
}

IconDrawing MainIconDrawing() {
  IconDrawing drawing;
  drawing.extent = 16;
  drawing.shapes = {
      // The tile: its dark rim, then its face.
      RoundedRect(Colour('B'), 0, 0, 16, 16, 3.2),
      RoundedRect(Colour('b'), 1, 1, 14, 14, 2.3),
      // The signal dot, top right.
      Ellipse(Colour('y'), 12, 4, 1.9, 1.9),
      // The handset: the earpiece top left, the handle down the left and along the bottom, the mouthpiece
      // bottom right.
      Ellipse(Colour('w'), 4.1, 3.6, 1.9, 1.3),
      Stroke(Colour('w'), 1.9,
             {{3.4, 4.4}, {2.9, 6.5}, {3.4, 8.6}, {4.6, 10.5}, {6.4, 12.2}, {8.6, 13.1}, {10.8, 12.6}, {12.0, 11.6}}),
      Ellipse(Colour('w'), 12.0, 11.4, 1.8, 1.2),
  };
  return drawing;
}

}  // namespace vostrel
