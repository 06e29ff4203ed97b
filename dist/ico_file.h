#pragma once
// Icon files (.ico) from plain pixels: one 32-bit image per size, its alpha channel as transparency and an
// AND mask to match, as Windows reads them for a program's icon resource.

#include <cstdint>
#include <span>
#include <vector>

namespace vostrel {

struct IcoImage {
  int width = 0;
  int height = 0;
  // Row by row from the top, 0xAARRGGBB; width * height of them.
  std::span<const std::uint32_t> pixels;
};

// The file's bytes; empty when an image is empty, larger than 256 pixels or short of pixels, or when
// there is none.
std::vector<std::uint8_t> EncodeIco(std::span<const IcoImage> images);

}  // namespace vostrel
