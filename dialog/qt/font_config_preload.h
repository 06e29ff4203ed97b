// Loads the desktop's font configuration on a thread of its own while the main thread starts Qt.
#pragma once

#include <thread>

namespace vostrel {

// Reading the font configuration and the font caches is the largest single step of a dialog's first
// text, and it needs nothing from Qt. Started before the application object, it runs on a second core
// while Qt connects to the display; the font system finds it done when the first window asks for a font.
// Move-only; Wait() or the destructor joins the thread.
class FontConfigPreload {
 public:
  FontConfigPreload();
  ~FontConfigPreload();
  FontConfigPreload(FontConfigPreload&&) noexcept = default;
  FontConfigPreload& operator=(FontConfigPreload&&) = delete;
  FontConfigPreload(const FontConfigPreload&) = delete;
  FontConfigPreload& operator=(const FontConfigPreload&) = delete;

  // Returns once the configuration is loaded (or loading failed; the font system then tries again itself).
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace vostrel
