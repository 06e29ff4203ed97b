#pragma once
// Layouts pinned in pixels, one row per font. What a dialog measures in pixels depends on the font the
// window system gives it, so a layout test keeps what was measured for each font it runs with, and names
// the font it got when it has no row for it yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_units.h"
#include "dialog/ui_driver.h"

namespace vostrel {

inline void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << "{x " << rect.x << ", y " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

struct PinnedControl {
  int id;
  PixelRect rect;
};

struct PinnedLayout {
  std::u16string_view font_family;
  int font_point_size;
  PixelRect client;
  std::vector<PinnedControl> controls;
};

// Checks the client area and the controls of the dialog against the row of `layouts` for its font; fails,
// naming the font, when there is no row for it.
inline void ExpectPinnedLayout(std::span<const PinnedLayout> layouts, const UiDriver& user) {
  const std::u16string family = user.FontFamily();
  const int point_size = user.FontPointSize();
  const auto row = std::find_if(layouts.begin(), layouts.end(), [&](const PinnedLayout& layout) {
    return layout.font_family == family && layout.font_point_size == point_size;
  });
  if (row == layouts.end()) {
    std::string name;
    for (const char16_t c : family) name += c < 0x80 ? static_cast<char>(c) : '?';
    ADD_FAILURE() << "no pixels pinned for the dialog's font (" << name << ", " << point_size
                  << " pt): measure them once and add a row for it";
    return;
  }
  EXPECT_EQ(user.ClientRect(), row->client) << "client area";
  for (const PinnedControl& control : row->controls) {
    EXPECT_EQ(user.ControlRect(control.id), control.rect) << "control " << control.id;
  }
}

}  // namespace vostrel
