#include "dialog/qt/font_config_preload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace vostrel {

// The library keeps one default configuration per process and builds it once, safely across threads: a
// font lookup that comes first builds it itself, so the preload never changes what the dialog finds.
FontConfigPreload::FontConfigPreload() {
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to spare: the font system loads the configuration at the first text, as without us.
  }
}

FontConfigPreload::~FontConfigPreload() { Wait(); }

void FontConfigPreload::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vostrel
