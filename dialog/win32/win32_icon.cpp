#include "dialog/win32/win32_icon.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vostrel {

UniqueIcon CreateIconFromPixels(const Icon& icon, int size) {
  const std::size_t source_count = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
  if (icon.IsEmpty() || size <= 0 || icon.pixels.size() < source_count) return UniqueIcon();

  // A top-down 32-bit DIB: each pixel is B, G, R, A in memory, which is 0xAARRGGBB read as a little-endian
  // word. The alpha channel makes the icon's transparency, so the mask only has to exist.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  header.bV5Height = -size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000u;
  header.bV5GreenMask = 0x0000FF00u;
  header.bV5BlueMask = 0x000000FFu;
  header.bV5AlphaMask = 0xFF000000u;
  void* bits = nullptr;
  UniqueBitmap colour(
      ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour || bits == nullptr) return UniqueIcon();
  auto* out = static_cast<std::uint32_t*>(bits);
  // A drawing in shapes is rendered at the size asked for; the pixels serve their own size.
  const std::vector<std::uint32_t> rendered =
      icon.render && size != icon.width ? icon.render(size) : std::vector<std::uint32_t>{};
  const bool drawn = rendered.size() == static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  if (drawn) std::memcpy(out, rendered.data(), rendered.size() * sizeof(std::uint32_t));
  for (int y = 0; !drawn && y < size; ++y) {
    const std::size_t source_row =
        static_cast<std::size_t>(y * icon.height / size) * static_cast<std::size_t>(icon.width);
    for (int x = 0; x < size; ++x) {
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
          icon.pixels[source_row + static_cast<std::size_t>(x * icon.width / size)];
    }
  }
  ::GdiFlush();

  const std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0);
  UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, mask_bits.data()));
  if (!mask) return UniqueIcon();

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.Get();
  info.hbmMask = mask.Get();
  // The icon copies both bitmaps; ours go when this returns.
  return UniqueIcon(::CreateIconIndirect(&info));
}

}  // namespace vostrel
