#pragma once
// Icon 128, the tester's icon, drawn in code: a 16 x 16 picture tuned pixel by pixel for that size, and the
// same picture as shapes for every larger size.

#include "dialog/icon.h"
#include "dialog/icon_shapes.h"

namespace vostrel {

// The 16 x 16 pixels, with the shapes as its renderer for other sizes.
Icon LoadMainIcon();

// The picture as shapes on a canvas of 16 units: a white telephone handset on a blue tile, with a yellow
// signal dot.
IconDrawing MainIconDrawing();

}  // namespace vostrel
