/*
 * Converts dialog units to pixels: base units come from a font's alphabet width and height, then
 * each coordinate is scaled by base.x/4 or base.y/8 with rounding.
 */
#include "dialog/dialog_units.h"

#include <cstdint>
#include <cstdlib>

namespace vostrel {

BaseUnits BaseUnitsFromFont(int alphabet_width, int font_height) {
  // Dividing by 26 gives twice the average letter width, which is halved with rounding: an
  // alphabet of 312 pixels gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
  return {(alphabet_width / 26 + 1) / 2, font_height};
}

int MulDivRounded(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const std::int64_t half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  // The magnitude is rounded before the sign goes on: -5 * 3 / 2 gives -(15 + 1) / 2 = -8.
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int HorizontalDialogUnitsToPixels(int units, BaseUnits base) { return MulDivRounded(units, base.x, 4); }

int VerticalDialogUnitsToPixels(int units, BaseUnits base) { return MulDivRounded(units, base.y, 8); }

PixelRect DialogUnitsToPixels(int x, int y, int width, int height, BaseUnits base) {
  return {HorizontalDialogUnitsToPixels(x, base), VerticalDialogUnitsToPixels(y, base),
          HorizontalDialogUnitsToPixels(width, base), VerticalDialogUnitsToPixels(height, base)};
}

}  // namespace vostrel
