// Writes the tester's icon as a scalable SVG file: vostrel-write-icon FILE. The picture drawn as shapes, so
// that it stays smooth at every size; the build renders the PNG sizes from it.
#include <cstdio>
#include <string>

#include "app/main_icon.h"

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vostrel-write-icon FILE\n");
    return 64;
  }
  const std::string svg = IconDrawingToSvg(MainIconDrawing());
  if (svg.empty()) {
    std::fprintf(stderr, "vostrel-write-icon: the icon is empty\n");
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
