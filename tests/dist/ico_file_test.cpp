// Icon files as Windows reads them: the directory, each image's header, the pixels bottom-up and the
// transparency mask.
#include "dist/ico_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vostrel {

namespace {

// Reads a little-endian 16-bit value, low byte first. at() throws on a read past the end, so a
// file that is too short fails the test instead of reading past the vector.
std::uint32_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// Joins two 16-bit halves, low half first. For example, bytes 28 00 00 00 read as 40.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// A picture in which every pixel differs, with transparent pixels in a pattern that crosses byte and row
// boundaries of the mask.
std::vector<std::uint32_t> Picture(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The value y*1000+x is distinct for each pixel up to 256 by 256 and stays below 2^24, so it
      // never touches the alpha byte.
      const auto value = static_cast<std::uint32_t>(y * 1000 + x);
      // Pixels where (x+y)%3==0 keep alpha 0 and are transparent; all others get alpha 0xFF. So
      // (0,0) is transparent and (1,0) is opaque with value 1.
      pixels.push_back((x + y) % 3 == 0 ? value : 0xFF000000u | value);
    }
  }
  return pixels;
}

TEST(IcoFileTest, EachImageReadsBackPixelForPixelWithItsMask) {
  const int sizes[] = {16, 33, 48, 256};  // 33: a mask row that needs padding; 256: written as 0
  std::vector<std::vector<std::uint32_t>> pictures;
  std::vector<IcoImage> images;
  for (const int size : sizes) pictures.push_back(Picture(size, size));
  for (std::size_t i = 0; i < pictures.size(); ++i) images.push_back({sizes[i], sizes[i], pictures[i]});

  const std::vector<std::uint8_t> file = EncodeIco(images);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Read16(file, 0), 0u);
  EXPECT_EQ(Read16(file, 2), 1u);
  // The header is reserved 0, type 1, then the image count.
  ASSERT_EQ(Read16(file, 4), std::size(sizes));

  // Image data starts after the 6-byte header and one 16-byte directory entry per image: 6+16*4 =
  // 70 here.
  std::size_t expected_offset = 6 + 16 * std::size(sizes);
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    const auto size = static_cast<std::size_t>(sizes[i]);
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(file[entry], size & 0xFF);
    EXPECT_EQ(file[entry + 1], size & 0xFF);
    EXPECT_EQ(Read16(file, entry + 6), 32u);
    // Mask rows are padded to 32 bits. For 33 that is (33+31)/32*4 = 8 bytes; for 16 it is 4.
    const std::size_t mask_row = (size + 31) / 32 * 4;
    // For 16: 40-byte header + 16*16*4 colour + 4*16 mask = 1128.
    const std::size_t bytes = 40 + size * size * 4 + mask_row * size;
    EXPECT_EQ(Read32(file, entry + 8), bytes);
    ASSERT_EQ(Read32(file, entry + 12), expected_offset);

    const std::size_t image = expected_offset;
    EXPECT_EQ(Read32(file, image), 40u);
    EXPECT_EQ(Read32(file, image + 4), size);
    EXPECT_EQ(Read32(file, image + 8), size * 2);  // colour and mask rows
    EXPECT_EQ(Read16(file, image + 14), 32u);
    const std::size_t colour = image + 40;
    const std::size_t mask = colour + size * size * 4;
    for (std::size_t y = 0; y < size; ++y) {
      for (std::size_t x = 0; x < size; ++x) {
        const std::uint32_t pixel = pictures[i][y * size + x];
        const std::size_t row = size - 1 - y;  // stored from the bottom
        ASSERT_EQ(Read32(file, colour + (row * size + x) * 4), pixel) << x << "," << y;
        // The mask is read most significant bit first, so x=9 is byte 1, bit 0x40. A set bit must
        // match alpha 0.
        const bool transparent = (file.at(mask + row * mask_row + x / 8) & (0x80 >> (x % 8))) != 0;
        ASSERT_EQ(transparent, (pixel >> 24) == 0) << x << "," << y;
      }
    }
    expected_offset += bytes;
  }
  // The file ends exactly after the last image.
  EXPECT_EQ(file.size(), expected_offset);
}

TEST(IcoFileTest, RefusesWhatNoIconFileCanHold) {
  // 257*257 pixels are enough for every case, so only the size or the short span decides each
  // case.
  const std::vector<std::uint32_t> pixels(std::size_t{257} * 257, 0xFF000000u);
  const IcoImage cases[] = {
      {0, 16, pixels},                         // empty
      {257, 257, pixels},                      // larger than 256
      {16, 16, std::span(pixels).first(255)},  // short of pixels
  };
  for (const IcoImage& image : cases) EXPECT_TRUE(EncodeIco(std::span(&image, 1)).empty()) << image.width;
  EXPECT_TRUE(EncodeIco({}).empty());
}

}  // namespace

}  // namespace vostrel
