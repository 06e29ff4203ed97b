#include "dist/ico_file.h"

namespace vostrel {

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFFu));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

// Each row of the 1-bit mask is padded to 32 bits.
std::size_t MaskRowBytes(int width) { return static_cast<std::size_t>((width + 31) / 32) * 4; }

std::size_t ImageBytes(const IcoImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  return kInfoHeaderSize + width * height * 4 + MaskRowBytes(image.width) * height;
}

void PutImage(std::vector<std::uint8_t>& out, const IcoImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(image.width));
  Put32(out, static_cast<std::uint32_t>(image.height) * 2);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, static_cast<std::uint32_t>(ImageBytes(image) - kInfoHeaderSize));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  // Rows from the bottom, each pixel B, G, R, A: 0xAARRGGBB as a little-endian word.
  for (std::size_t row = height; row-- > 0;) {
    for (std::size_t x = 0; x < width; ++x) Put32(out, image.pixels[row * width + x]);
  }
  // The mask, also from the bottom: a set bit where the pixel is fully transparent.
  for (std::size_t row = height; row-- > 0;) {
    std::vector<std::uint8_t> mask(MaskRowBytes(image.width), 0);
    for (std::size_t x = 0; x < width; ++x) {
      if ((image.pixels[row * width + x] >> 24) == 0) mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(std::span<const IcoImage> images) {
  if (images.empty() || images.size() > 0xFFFFu) return {};
  for (const IcoImage& image : images) {
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256) return {};
    if (image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) return {};
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::size_t offset = kDirectorySize + kEntrySize * images.size();
  for (const IcoImage& image : images) {
    // 256 is written as 0.
    out.push_back(static_cast<std::uint8_t>(image.width & 0xFF));
    out.push_back(static_cast<std::uint8_t>(image.height & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 32);    // bits per pixel
    Put32(out, static_cast<std::uint32_t>(ImageBytes(image)));
    Put32(out, static_cast<std::uint32_t>(offset));
    offset += ImageBytes(image);
  }
  for (const IcoImage& image : images) PutImage(out, image);
  return out;
}

}  // namespace vostrel
