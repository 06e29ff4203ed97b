#pragma once
// A scalable icon (SVG) from plain pixels: each pixel a square of the picture's grid, so that the drawing
// stays sharp at every size the desktop renders it at (the sizes of the PNG files are rendered from it).

#include <cstdint>
#include <span>
#include <string>

namespace vostrel {

// The SVG document of a `width` x `height` picture, `pixels` row by row from the top as 0xAARRGGBB;
// empty when the picture is empty or short of pixels. A run of equal pixels in a row is one rectangle,
// fully transparent pixels are left out.
std::string EncodeSvg(int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace vostrel
