#pragma once
// A small window icon as plain pixels, so that programs can draw their icon in code.

#include <cstdint>
#include <vector>

namespace vostrel {

struct Icon {
  int width = 0;
  int height = 0;
  // Row by row from the top, 0xAARRGGBB.
  std::vector<std::uint32_t> pixels;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

}  // namespace vostrel
