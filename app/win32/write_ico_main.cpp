// Writes the tester's icon as an .ico file: vostrel-write-ico FILE. The sizes Windows asks for from 100 to
// 200 % and in Explorer's large views: 16 pixels, the picture tuned pixel by pixel for that size, and 20, 24,
// 32, 40, 48, 64 and 256 rendered from the same picture drawn as shapes, with smooth edges. Built for the
// target and run by the build (under the emulator in a cross build), so the file always matches the drawing.
#include <cstdio>
#include <vector>

#include "app/main_icon.h"
#include "dist/ico_file.h"

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc != 2) return 64;
  const Icon icon = LoadMainIcon();
  const IconDrawing drawing = MainIconDrawing();
  constexpr int kDrawnSizes[] = {20, 24, 32, 40, 48, 64, 256};
  std::vector<std::vector<std::uint32_t>> drawn;
  for (const int size : kDrawnSizes) drawn.push_back(RenderIconDrawing(drawing, size));
  std::vector<IcoImage> images = {{icon.width, icon.height, icon.pixels}};
  for (std::size_t i = 0; i < drawn.size(); ++i) images.push_back({kDrawnSizes[i], kDrawnSizes[i], drawn[i]});
  const std::vector<std::uint8_t> bytes = EncodeIco(images);
  if (bytes.empty()) return 1;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
