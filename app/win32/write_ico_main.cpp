// Writes the tester's icon as an .ico file with 16, 32 and 48 pixel images: vostrel-write-ico FILE. Each
// pixel of the 16 x 16 drawing becomes 1, 2 or 3 pixels square, without smoothing. Built for the target and
// run by the build (under the emulator in a cross build), so the file always matches the drawing.
#include <cstdio>
#include <vector>

#include "app/main_icon.h"
#include "dist/ico_file.h"

namespace vostrel {

namespace {

std::vector<std::uint32_t> Scaled(const Icon& icon, int scale) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(icon.width * scale) * static_cast<std::size_t>(icon.height * scale));
  for (int y = 0; y < icon.height * scale; ++y) {
    for (int x = 0; x < icon.width * scale; ++x) {
      pixels.push_back(icon.pixels[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(icon.width) +
                                   static_cast<std::size_t>(x / scale)]);
    }
  }
  return pixels;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc != 2) return 64;
  const Icon icon = LoadMainIcon();
  const std::vector<std::uint32_t> scaled[] = {Scaled(icon, 1), Scaled(icon, 2), Scaled(icon, 3)};
  std::vector<IcoImage> images;
  for (int scale = 1; scale <= 3; ++scale) {
    images.push_back({icon.width * scale, icon.height * scale, scaled[scale - 1]});
  }
  const std::vector<std::uint8_t> bytes = EncodeIco(images);
  if (bytes.empty()) return 1;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
