#pragma once
// Layouts pinned in pixels, one row per font. What a dialog measures in pixels depends on the font the
// window system gives it, so a layout test keeps what was measured for each font it runs with, and names
// the font it got when it has no row for it yet.

#include <cstddef>
#include <ostream>
#include <string>

#include "dialog/dialog_units.h"
#include "dialog/ui_driver.h"

inline void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << "{x " << rect.x << ", y " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

// The row of `table` (rows with font_family and font_point_size) for the dialog's font; null when none.
template <class Row, std::size_t N>
const Row* PinnedRowFor(const Row (&table)[N], const UiDriver& user) {
  for (const Row& row : table) {
    if (row.font_family == user.FontFamily() && row.font_point_size == user.FontPointSize()) return &row;
  }
  return nullptr;
}

// For the message of a test that has no row for the font: "<family>, <size> pt".
inline std::string DialogFontOf(const UiDriver& user) {
  std::string name;
  for (const char16_t c : user.FontFamily()) name += c < 0x80 ? static_cast<char>(c) : '?';
  return name + ", " + std::to_string(user.FontPointSize()) + " pt";
}
