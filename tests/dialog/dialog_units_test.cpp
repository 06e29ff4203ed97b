/*
 * Tests the integer arithmetic behind dialog layout: a rounded multiply-then-divide, base units
 * taken from a font's alphabet width and height, and a rectangle converted from dialog units to
 * pixels value by value.
 */
#include "dialog/dialog_units.h"

#include <gtest/gtest.h>

namespace vostrel {

TEST(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {7, 6, 4, 11},      // 10.5
      {245, 6, 4, 368},   // 367.5
      {213, 13, 8, 346},  // 346.125
      {5, 13, 8, 8},      // 8.125
      {3, 13, 8, 5},      // 4.875
      {-3, 6, 4, -5},     // -4.5
      {0, 7, 4, 0},       //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRounded(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
  // The product is taken in 64 bits: no overflow on the way.
  EXPECT_EQ(MulDivRounded(100000, 30000, 1000000), 3000);
  // A zero denominator is expected to give -1.
  EXPECT_EQ(MulDivRounded(1, 2, 0), -1);
}

TEST(DialogUnitsTest, BaseUnitsRoundLikeDialogManagers) {
  // The classic 8-point system font: 52 letters 312 pixels wide, 13 high -> 6 x 13.
  EXPECT_EQ(BaseUnitsFromFont(312, 13).x, 6);
  EXPECT_EQ(BaseUnitsFromFont(312, 13).y, 13);
  // 338 / 52 is exactly 6.5, which rounds up to 7.
  EXPECT_EQ(BaseUnitsFromFont(338, 15).x, 7);
  // 337 / 52 is about 6.48, which rounds down to 6.
  EXPECT_EQ(BaseUnitsFromFont(337, 15).x, 6);
}

TEST(DialogUnitsTest, ConvertsEachValueOnItsOwnAxis) {
  const BaseUnits base{6, 13};
  // x is 7 * 6 / 4 = 10.5, rounded up to 11; width is 230 * 6 / 4 = 345; height is 152 * 13 / 8 =
  // 247.
  const PixelRect rect = DialogUnitsToPixels(7, 21, 230, 152, base);
  EXPECT_EQ(rect.x, 11);
  EXPECT_EQ(rect.y, 34);  // 34.125
  EXPECT_EQ(rect.width, 345);
  EXPECT_EQ(rect.height, 247);
}

}  // namespace vostrel
