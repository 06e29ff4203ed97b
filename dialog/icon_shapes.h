#pragma once
// An icon drawn as shapes on a square canvas, so that it can be rendered at any size with smooth edges
// (the icon files' large images, the window icons at any scale) and written as a scalable SVG, instead of a
// small grid of pixels scaled up into squares.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vostrel {

struct IconShape {
  enum class Kind {
    kRoundedRect,  // x, y, width, height, radius
    kEllipse,      // centre (x, y), radii (width, height)
    kStroke,       // a line through `points`, `width` thick, with round ends and joins
  };
  Kind kind = Kind::kRoundedRect;
  std::uint32_t colour = 0;  // 0xAARRGGBB
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double radius = 0;
  std::vector<std::pair<double, double>> points;
};

// The shapes, made whole.
inline IconShape RoundedRect(std::uint32_t colour, double x, double y, double width, double height, double radius) {
  IconShape shape;
  shape.kind = IconShape::Kind::kRoundedRect;
  shape.colour = colour;
  shape.x = x;
  shape.y = y;
  shape.width = width;
  shape.height = height;
  shape.radius = radius;
  return shape;
}

inline IconShape Ellipse(std::uint32_t colour, double centre_x, double centre_y, double radius_x, double radius_y) {
  IconShape shape;
  shape.kind = IconShape::Kind::kEllipse;
  shape.colour = colour;
  shape.x = centre_x;
  shape.y = centre_y;
  shape.width = radius_x;
  shape.height = radius_y;
  return shape;
}

inline IconShape Stroke(std::uint32_t colour, double width, std::vector<std::pair<double, double>> points) {
  IconShape shape;
  shape.kind = IconShape::Kind::kStroke;
  shape.colour = colour;
  shape.width = width;
  shape.points = std::move(points);
  return shape;
}

struct IconDrawing {
  // The canvas is `extent` units square; shapes are painted in order, each over the ones before it.
  double extent = 16;
  std::vector<IconShape> shapes;
};

// The drawing at `size` x `size` pixels, row by row from the top as 0xAARRGGBB: each pixel the average of
// 8 x 8 samples, so that edges are smooth. Empty for a size of 0 or less.
std::vector<std::uint32_t> RenderIconDrawing(const IconDrawing& drawing, int size);

// The drawing as an SVG document with the same shapes, `pixel_size` pixels square by default.
std::string IconDrawingToSvg(const IconDrawing& drawing, int pixel_size = 256);

}  // namespace vostrel
