#pragma once
// A small window icon as plain pixels, so that programs can draw their icon in code.

#include <cstdint>
#include <functional>
#include <vector>

namespace vostrel {

struct Icon {
  int width = 0;
  int height = 0;
  // Row by row from the top, 0xAARRGGBB.
  std::vector<std::uint32_t> pixels;
  // When set, draws the icon at `size` x `size` pixels (row by row, 0xAARRGGBB), for the sizes other than
  // the pixels' own: a drawing in shapes, smooth at any scale, where the pixels would be scaled into squares.
  std::function<std::vector<std::uint32_t>(int size)> render;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

}  // namespace vostrel
