/*
 * The picture is scanned row by row for runs of identical 32-bit pixels. Each run becomes one
 * rectangle one pixel high, coloured by the low 24 bits. Its opacity comes from the top 8 bits.
 */
#include "dist/svg_icon.h"

#include <cstdio>

namespace vostrel {

std::string EncodeSvg(int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  if (pixels.size() < w * static_cast<std::size_t>(height)) return {};
  std::string svg;
  char text[160];
  // crispEdges: the squares of neighbouring runs meet without a seam of blended pixels.
  std::snprintf(text, sizeof text,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                "shape-rendering=\"crispEdges\">\n",
                width, height, width, height);
  svg += text;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < width;) {
      const std::uint32_t pixel = row[x];
      int end = x + 1;
      while (end < width && row[end] == pixel) ++end;
      const unsigned alpha = pixel >> 24;
      // A transparent run writes nothing, but x still moves past it.
      if (alpha != 0) {
        std::snprintf(text, sizeof text, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"", x, y,
                      end - x, static_cast<unsigned>(pixel & 0xFFFFFFu));
        svg += text;
        // For example, 0x80000000 has alpha 128 and gets fill-opacity 0.502. Opaque runs carry no
        // opacity attribute.
        if (alpha != 0xFF) {
          std::snprintf(text, sizeof text, " fill-opacity=\"%.3f\"", alpha / 255.0);
          svg += text;
        }
        svg += "/>\n";
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace vostrel
