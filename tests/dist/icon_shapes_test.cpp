// Icons drawn as shapes: rendered with smooth edges at any size, in the order painted, and written as SVG
// with the same shapes; the tester's icon so drawn is the same picture as its 16-pixel form, not that form
// scaled into squares; and the icon file the Windows build writes holds every size Windows asks for.
#include "dialog/icon_shapes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/main_icon.h"

namespace vostrel {

namespace {

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int size, int x, int y) {
  return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x));
}

TEST(IconShapesTest, EdgesAreSmoothAndLaterShapesPaintOver) {
  IconDrawing drawing;
  drawing.extent = 4;
  drawing.shapes = {RoundedRect(0xFF0000FFu, 0, 0, 4, 4, 1.5), Ellipse(0xFFFF0000u, 2, 2, 0.5, 0.5)};
  const int size = 16;
  const std::vector<std::uint32_t> pixels = RenderIconDrawing(drawing, size);
  ASSERT_EQ(pixels.size(), 256u);
  // A corner is outside the rounding, its neighbour along the curve partly covered.
  EXPECT_EQ(At(pixels, size, 0, 0), 0u);
  const std::uint32_t edge = At(pixels, size, 1, 1);
  EXPECT_GT(edge >> 24, 0u);
  EXPECT_LT(edge >> 24, 255u) << "an edge pixel is blended, not all or nothing";
  EXPECT_EQ(edge & 0xFFFFFFu, 0x0000FFu) << "partly covered keeps its colour; its alpha says how much";
  EXPECT_EQ(At(pixels, size, 8, 2), 0xFF0000FFu) << "inside: the rectangle's colour";
  EXPECT_EQ(At(pixels, size, 7, 7), 0xFFFF0000u) << "the ellipse, painted later, lies over the rectangle";
  const std::uint32_t mixed = At(pixels, size, 9, 6);
  EXPECT_EQ(mixed >> 24, 255u);
  EXPECT_NE(mixed, 0xFF0000FFu);
  EXPECT_NE(mixed, 0xFFFF0000u) << "the ellipse's rim mixes its colour with the rectangle's";
  EXPECT_TRUE(RenderIconDrawing(drawing, 0).empty());
}

TEST(IconShapesTest, TheSvgHasTheSameShapes) {
  IconDrawing drawing;
  drawing.shapes = {RoundedRect(0xFF1F3F7Fu, 0, 0, 16, 16, 3), Ellipse(0x80FFC81Eu, 12, 4, 2, 1.5),
                    Stroke(0xFFFFFFFFu, 2, {{1, 2}, {3.5, 4}})};
  EXPECT_EQ(IconDrawingToSvg(drawing, 64),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 16 16\">\n"
            "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" rx=\"3\" fill=\"#1F3F7F\"/>\n"
            "<ellipse cx=\"12\" cy=\"4\" rx=\"2\" ry=\"1.5\" fill=\"#FFC81E\" fill-opacity=\"0.502\"/>\n"
            "<polyline points=\"1,2 3.5,4\" fill=\"none\" stroke-width=\"2\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\" stroke=\"#FFFFFF\"/>\n"
            "</svg>\n");
}

// The colour of a pixel, opaque or not there, as the 16-pixel picture's letters would name it.
std::uint32_t Nearest(std::uint32_t pixel, const std::set<std::uint32_t>& palette) {
  if (pixel >> 24 < 128) return 0;
  std::uint32_t best = 0;
  int best_distance = 1 << 30;
  for (const std::uint32_t colour : palette) {
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
      distance += d * d;
    }
    if (colour >> 24 != 0 && distance < best_distance) {
      best_distance = distance;
      best = colour;
    }
  }
  return best;
}

TEST(MainIconTest, TheLargeIconIsTheSamePictureDrawnSmoothly) {
  const Icon small = LoadMainIcon();
  ASSERT_EQ(small.width, 16);
  const std::set<std::uint32_t> palette(small.pixels.begin(), small.pixels.end());
  const int size = 256;
  ASSERT_TRUE(small.render);
  const std::vector<std::uint32_t> large = small.render(size);
  ASSERT_EQ(large.size(), static_cast<std::size_t>(size * size));
  // Smooth: many more colours than the picture's few, which a grid scaled up would keep.
  const std::set<std::uint32_t> colours(large.begin(), large.end());
  EXPECT_GT(colours.size(), palette.size() * 8);
  // The same picture: the centre of nearly every 16-pixel cell shows the colour of the small picture's pixel.
  int same = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t want = At(small.pixels, 16, x, y);
      if (Nearest(At(large, size, x * 16 + 8, y * 16 + 8), palette) == (want >> 24 == 0 ? 0 : want)) ++same;
    }
  }
  EXPECT_GE(same, 256 * 80 / 100) << "cells that keep their colour: " << same << " of 256";
}

#ifdef VOSTREL_MAIN_ICO
std::uint32_t Read16(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// The icon file of the Windows build, read back: its directory lists the sizes Windows asks for at 100 to
// 200 % and in Explorer's large views.
TEST(MainIconTest, TheIconFileHoldsEverySizeWindowsAsksFor) {
  std::ifstream in(VOSTREL_MAIN_ICO, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 6u) << VOSTREL_MAIN_ICO;
  std::vector<int> sizes;
  for (std::uint32_t i = 0; i < Read16(bytes, 4); ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const int width = bytes.at(entry) == 0 ? 256 : bytes.at(entry);
    const int height = bytes.at(entry + 1) == 0 ? 256 : bytes.at(entry + 1);
    EXPECT_EQ(width, height);
    EXPECT_EQ(Read16(bytes, entry + 6), 32u) << "32 bits a pixel, with alpha";
    sizes.push_back(width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}
#endif

}  // namespace

}  // namespace vostrel
