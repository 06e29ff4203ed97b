/*
 * Rasterises an IconDrawing into 0xAARRGGBB pixels and writes it as SVG text. RenderIconDrawing
 * computes each shape's padded bounding box once, then takes 8 x 8 samples per pixel. For each
 * sample it finds the last shape whose box holds it and whose exact geometry (Covers) contains it,
 * and averages the premultiplied colours into one pixel. IconDrawingToSvg emits one SVG element
 * per shape in drawing order, and Paint writes the fill or stroke colour with its opacity.
 */
#include "dialog/icon_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vostrel {

namespace {

// Gives 64 samples per pixel, so coverage is measured in steps of 1/64.
constexpr int kSamples = 8;  // per pixel and direction

// Projects the point onto line ab and clamps t to [0, 1], so the nearest point lies on the segment
// itself. A zero-length segment keeps t at 0, which gives the distance to a single point. Example:
// a=(0,0), b=(4,0), p=(6,3) gives t=24/16=1.5, clamped to 1, so e=(2,3) and the result is 13.
double SegmentDistanceSquared(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const double length_squared = dx * dx + dy * dy;
  double t = length_squared > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / length_squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - (a.first + t * dx);
  const double ey = py - (a.second + t * dy);
  return ex * ex + ey * ey;
}

// Tests exact geometry, after BoundsOf's box has already passed the point.
bool Covers(const IconShape& shape, double px, double py) {
  switch (shape.kind) {
    case IconShape::Kind::kRoundedRect: {
      // The radius is limited to half the width and height. The point is inside when it lies
      // within r of the nearest point of the rectangle shrunk by r. Example: for a rect at 0,0
      // sized 10 x 10 with radius 3, point (0.5,0.5) clamps to (3,3), 12.5 > 9, so the corner is
      // cut off.
      const double r = std::min({shape.radius, shape.width / 2, shape.height / 2});
      if (px < shape.x || py < shape.y || px > shape.x + shape.width || py > shape.y + shape.height) return false;
      const double cx = std::clamp(px, shape.x + r, shape.x + shape.width - r);
      const double cy = std::clamp(py, shape.y + r, shape.y + shape.height - r);
      return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
    case IconShape::Kind::kEllipse: {
      if (shape.width <= 0 || shape.height <= 0) return false;
      const double dx = (px - shape.x) / shape.width;
      const double dy = (py - shape.y) / shape.height;
      return dx * dx + dy * dy <= 1;
    }
    case IconShape::Kind::kStroke: {
      // Within half the width of any segment, which gives the round ends and joins. A stroke with
      // no points covers nothing.
      const double half = shape.width / 2;
      if (shape.points.size() == 1)
        return SegmentDistanceSquared(px, py, shape.points[0], shape.points[0]) <= half * half;
      for (std::size_t i = 1; i < shape.points.size(); ++i) {
        if (SegmentDistanceSquared(px, py, shape.points[i - 1], shape.points[i]) <= half * half) return true;
      }
      return false;
    }
  }
  // Reached only for a kind value outside the enum.
  return false;
}

// "#RRGGBB" and, when not opaque, an opacity attribute named `what`.
std::string Paint(const char* what, std::uint32_t colour) {
  // The low 24 bits give the hex colour, and an opacity attribute is added only when the alpha
  // byte is not 0xFF. Example: 0x80FF0000 with "fill" gives fill="#FF0000" fill-opacity="0.502".
  char text[64];
  std::snprintf(text, sizeof text, "%s=\"#%06X\"", what, static_cast<unsigned>(colour & 0xFFFFFFu));
  std::string paint = text;
  if (colour >> 24 != 0xFF) {
    std::snprintf(text, sizeof text, " %s-opacity=\"%.3f\"", what, (colour >> 24) / 255.0);
    paint += text;
  }
  return paint;
}

// The box outside which a shape covers no point: most samples lie outside most shapes.
struct Bounds {
  double left, top, right, bottom;
  bool Holds(double px, double py) const { return px >= left && px <= right && py >= top && py <= bottom; }
};

// An ellipse's box is centre plus or minus its radii, and a stroke's box is its points' box
// widened by half the width.
Bounds BoundsOf(const IconShape& shape) {
  switch (shape.kind) {
    case IconShape::Kind::kRoundedRect:
      return {shape.x, shape.y, shape.x + shape.width, shape.y + shape.height};
    case IconShape::Kind::kEllipse:
      return {shape.x - shape.width, shape.y - shape.height, shape.x + shape.width, shape.y + shape.height};
    case IconShape::Kind::kStroke: {
      // An inverted box (left > right) makes Holds false everywhere.
      if (shape.points.empty()) return {1, 1, 0, 0};
      const double half = shape.width / 2;
      Bounds bounds{shape.points[0].first, shape.points[0].second, shape.points[0].first, shape.points[0].second};
      for (const auto& [px, py] : shape.points) {
        bounds = {std::min(bounds.left, px), std::min(bounds.top, py), std::max(bounds.right, px),
                  std::max(bounds.bottom, py)};
      }
      return {bounds.left - half, bounds.top - half, bounds.right + half, bounds.bottom + half};
    }
  }
  return {1, 1, 0, 0};
}

// A little wider than the shape, so that rounding in the box never decides what Covers decides.
Bounds Padded(Bounds bounds) {
  // Keeps a sample exactly on an edge from being rejected by rounding in the box before Covers
  // tests it.
  constexpr double kPad = 1e-9;
  return {bounds.left - kPad, bounds.top - kPad, bounds.right + kPad, bounds.bottom + kPad};
}

}  // namespace

// unit is canvas units per sample, and each sample sits at the centre of its sub-cell. Example:
// extent 16 and size 32 give unit 16/32/8 = 0.0625, so pixel 0, sample 0 is at 0.03125.
std::vector<std::uint32_t> RenderIconDrawing(const IconDrawing& drawing, int size) {
  if (size <= 0 || drawing.extent <= 0) return {};
  const auto count = static_cast<std::size_t>(size);
  std::vector<std::uint32_t> pixels(count * count, 0);
  const double unit = drawing.extent / size / kSamples;
  std::vector<Bounds> bounds;
  bounds.reserve(drawing.shapes.size());
  for (const IconShape& shape : drawing.shapes) bounds.push_back(Padded(BoundsOf(shape)));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Premultiplied sums of the samples, each the colour of the last shape that covers it.
      double a = 0;
      double r = 0;
      double g = 0;
      double b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = ((x * kSamples) + sx + 0.5) * unit;
          const double py = ((y * kSamples) + sy + 0.5) * unit;
          std::uint32_t colour = 0;
          // The last shape that covers the sample is the one seen: look from the last.
          for (std::size_t i = drawing.shapes.size(); i-- > 0;) {
            if (bounds[i].Holds(px, py) && Covers(drawing.shapes[i], px, py)) {
              colour = drawing.shapes[i].colour;
              break;
            }
          }
          const double alpha = (colour >> 24) / 255.0;
          a += alpha;
          r += alpha * ((colour >> 16) & 0xFF);
          g += alpha * ((colour >> 8) & 0xFF);
          b += alpha * (colour & 0xFF);
        }
      }
      // No sample covered, or only transparent colours, so the pixel stays 0.
      if (a <= 0) continue;
      const auto channel = [](double value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 255.0)));
      };
      // Alpha is the mean coverage, and each channel divides the premultiplied sum by a to undo
      // the premultiplication. Example: 32 of 64 samples of opaque red give a=32,
      // alpha=lround(127.5)=128, red 255, so the pixel is 0x80FF0000.
      const std::uint32_t alpha = channel(a * 255.0 / (kSamples * kSamples));
      pixels[static_cast<std::size_t>(y) * count + static_cast<std::size_t>(x)] =
          alpha << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
    }
  }
  return pixels;
}

// The viewBox is in canvas units, while width and height are in pixels. Shapes keep their order,
// so later ones paint over earlier ones, as in the renderer.
std::string IconDrawingToSvg(const IconDrawing& drawing, int pixel_size) {
  char text[200];
  std::snprintf(text, sizeof text,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %g %g\">\n",
                pixel_size, pixel_size, drawing.extent, drawing.extent);
  std::string svg = text;
  for (const IconShape& shape : drawing.shapes) {
    switch (shape.kind) {
      case IconShape::Kind::kRoundedRect:
        std::snprintf(text, sizeof text, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" ", shape.x,
                      shape.y, shape.width, shape.height, shape.radius);
        svg += text + Paint("fill", shape.colour) + "/>\n";
        break;
      case IconShape::Kind::kEllipse:
        // An ellipse's x, y, width and height are its centre and radii.
        std::snprintf(text, sizeof text, "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" ", shape.x, shape.y,
                      shape.width, shape.height);
        svg += text + Paint("fill", shape.colour) + "/>\n";
        break;
      case IconShape::Kind::kStroke: {
        svg += "<polyline points=\"";
        for (std::size_t i = 0; i < shape.points.size(); ++i) {
          // Each point is formatted on its own, so the buffer holds one pair at a time, however
          // long the stroke.
          std::snprintf(text, sizeof text, "%s%g,%g", i == 0 ? "" : " ", shape.points[i].first, shape.points[i].second);
          svg += text;
        }
        // Round caps and joins match the distance test that Covers uses for strokes.
        std::snprintf(text, sizeof text,
                      "\" fill=\"none\" stroke-width=\"%g\" stroke-linecap=\"round\" stroke-linejoin=\"round\" ",
                      shape.width);
        svg += text + Paint("stroke", shape.colour) + "/>\n";
        break;
      }
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace vostrel
