// The scalable icon: what it paints is exactly the picture's opaque and translucent pixels, in their
// colours, on the picture's grid.
#include "dist/svg_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/main_icon.h"

namespace vostrel {

namespace {

// Holds what one rectangle paints at a pixel. opacity is the captured fill-opacity text.
struct Painted {
  std::uint32_t rgb = 0;
  std::string opacity;  // empty: fully opaque
};

// Reads the rectangles back into a map of the pixels they cover; a pixel painted twice fails the test.
std::map<std::pair<int, int>, Painted> PixelsOf(const std::string& svg) {
  std::map<std::pair<int, int>, Painted> pixels;
  // Only height-1 rectangles with uppercase hex fills are read. Pixels from any other form count
  // as unpainted, so they would fail the comparison.
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9A-F]{6})"(?: fill-opacity="([0-9.]+)")?/>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), width = std::stoi((*it)[3]);
    // Group 5 is empty when there is no fill-opacity. The fill is parsed in base 16.
    const Painted paint{static_cast<std::uint32_t>(std::stoul((*it)[4], nullptr, 16)), (*it)[5]};
    for (int i = 0; i < width; ++i) {
      // emplace keeps the first paint and reports false for a pixel that is already present.
      const bool fresh = pixels.emplace(std::pair{x + i, y}, paint).second;
      EXPECT_TRUE(fresh) << "pixel " << x + i << "," << y << " painted twice";
    }
  }
  return pixels;
}

// Every pixel of the picture against what the SVG paints there.
void ExpectSamePicture(int width, int height, const std::vector<std::uint32_t>& picture, const std::string& svg) {
  const auto painted = PixelsOf(svg);
  std::size_t visible = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel =
          picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      const auto at = painted.find({x, y});
      // A pixel with alpha 0 must not appear in the painted map.
      if (pixel >> 24 == 0) {
        EXPECT_EQ(at, painted.end()) << "transparent pixel " << x << "," << y << " painted";
        continue;
      }
      ++visible;
      ASSERT_NE(at, painted.end()) << "pixel " << x << "," << y << " not painted";
      EXPECT_EQ(at->second.rgb, pixel & 0xFFFFFFu) << x << "," << y;
      // An opacity attribute must be present exactly when alpha is below 0xFF.
      EXPECT_EQ(at->second.opacity.empty(), pixel >> 24 == 0xFF) << x << "," << y;
    }
  }
  // Each visible pixel was found in the map, so any extra entries lie outside the picture or on
  // transparent pixels.
  EXPECT_EQ(painted.size(), visible) << "pixels painted outside the picture";
}

TEST(SvgIconTest, PaintsEveryVisiblePixelOnceOnThePictureGrid) {
  struct Case {
    const char* label;
    int width, height;
    std::vector<std::uint32_t> pixels;
  };
  // Each case checks pixel coverage and colour only, not how many rectangles the encoder writes.
  const std::vector<Case> cases = {
      {"one opaque pixel", 1, 1, {0xFF123456u}},
      {"a row of one colour is one run", 4, 1, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},
      {"runs end at a change of colour and at the row's end",
       3,
       2,
       {0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u, 0xFF000001u, 0xFF000001u}},
      {"transparent pixels split runs and are left out",
       5,
       1,
       {0xFFAAAAAAu, 0x00AAAAAAu, 0xFFAAAAAAu, 0x00000000u, 0x00000000u}},
      {"translucent pixels keep their opacity", 2, 1, {0x80FFFFFFu, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string svg = EncodeSvg(c.width, c.height, c.pixels);
    ASSERT_FALSE(svg.empty());
    EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) + "\""),
              std::string::npos);
    ExpectSamePicture(c.width, c.height, c.pixels, svg);
  }
}

TEST(SvgIconTest, TranslucentOpacityIsTheAlphaFraction) {
  const std::string svg = EncodeSvg(1, 1, std::vector<std::uint32_t>{0x80FFFFFFu});
  // Alpha 0x80 is 128, and 128/255 = 0.50196, which appears with three decimals as 0.502.
  EXPECT_NE(svg.find("fill-opacity=\"0.502\""), std::string::npos) << svg;
}

TEST(SvgIconTest, RefusesAnEmptyOrShortPicture) {
  const std::vector<std::uint32_t> three(3, 0xFF000000u);
  // Zero width, zero height, or fewer pixels than width*height (3 < 4) each give an empty string.
  EXPECT_EQ(EncodeSvg(0, 1, three), "");
  EXPECT_EQ(EncodeSvg(1, 0, three), "");
  EXPECT_EQ(EncodeSvg(2, 2, three), "");
}

TEST(SvgIconTest, TheTestersIconIsTheDrawingInCode) {
  const Icon icon = LoadMainIcon();
  // The main icon's pixels must come back unchanged through the encoder.
  ExpectSamePicture(icon.width, icon.height, icon.pixels, EncodeSvg(icon.width, icon.height, icon.pixels));
}

}  // namespace

}  // namespace vostrel
