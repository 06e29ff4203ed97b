// Writes the tester's icon as a PNG file: vostrel-write-icon FILE [SCALE]. Each pixel of the 16 x 16 icon
// becomes SCALE x SCALE pixels, without smoothing.
#include <QImage>
#include <cstdlib>
#include <cstring>

#include "app/main_icon.h"

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
  if (scale < 1 || scale > 16) return 64;
  const Icon icon = LoadMainIcon();
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.height; ++y) {
    std::memcpy(image.scanLine(y),
                icon.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width),
                static_cast<std::size_t>(icon.width) * sizeof(std::uint32_t));
  }
  if (scale > 1) image = image.scaled(icon.width * scale, icon.height * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
