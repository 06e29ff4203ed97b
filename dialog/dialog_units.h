#pragma once

namespace vostrel {
// Conversion of dialog units into pixels.

struct BaseUnits {
  int x = 0;  // average character width of the dialog font, in pixels
  int y = 0;  // character height of the dialog font, in pixels
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const PixelRect&) const = default;
};

// Base units of a font from the width of "A".."Z" "a".."z" written in it and its height, rounded the way
// dialog managers do.
BaseUnits BaseUnitsFromFont(int alphabet_width, int font_height);

// `number` * `numerator` / `denominator`, rounded to the nearest integer (halves away from zero). Not named
// MulDiv: the Win32 headers declare that name, and the Win32 backend includes both.
int MulDivRounded(int number, int numerator, int denominator);

int HorizontalDialogUnitsToPixels(int units, BaseUnits base);
int VerticalDialogUnitsToPixels(int units, BaseUnits base);
PixelRect DialogUnitsToPixels(int x, int y, int width, int height, BaseUnits base);

}  // namespace vostrel
