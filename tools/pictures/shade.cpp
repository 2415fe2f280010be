/*
 * Turns signed distance fields into pixels: shade looks at each pixel of a field's area and picks
 * a face, rim or halo colour by its distance d, where d <= 0 is inside a shape. face gives a
 * brightness of 0..1 from the depth inside the shape and the row's place in the chrome band, and
 * ramp maps that brightness onto the Emboss colour range. add_glow instead adds an exponential
 * falloff into a float light buffer.
 */
#include "tools/pictures/shade.h"

#include <algorithm>
#include <cmath>

namespace demo33::pictures {

namespace {

// edge climbs from 0 at the outline to 1 at bevel pixels deep. v is the row's place in
// top..bottom, and its divisor of at least 1 keeps a band of zero height from dividing by zero.
float face(const Emboss& e, float depth, float y) {
  const float edge = smoothstep(0.0f, e.bevel, depth);
  const float v = clamp01((y - e.top) / std::max(1.0f, e.bottom - e.top));
  switch (e.look) {
    case Look::Chrome: {
      // Chrome falls from 1 at v = 0 to nearly 0.25 just above the middle, drops to 0.18 at v =
      // 0.5, then climbs to 0.78 at v = 1.
      const float band = v < 0.5f ? 1.0f - 0.75f * (v / 0.5f) : 0.18f + 0.6f * ((v - 0.5f) / 0.5f);
      return band * (0.55f + 0.45f * edge);
    }
    case Look::Tube:
      return 0.3f + 0.7f * edge * edge;
    case Look::Plate:
      return (0.55f + 0.3f * (1.0f - v)) * (0.7f + 0.3f * edge);
  }
  return 1.0f;
}

}  // namespace

void shade(Canvas& canvas, const Field& field, const Emboss& e) {
  const Rect a = field.area();
  for (int y = a.y; y < a.bottom(); ++y) {
    for (int x = a.x; x < a.right(); ++x) {
      const float d = field.at(x, y);
      const float py = static_cast<float>(y) + 0.5f;
      if (d <= 0.0f) {
        canvas.at(x, y) = ramp(e.body_lo, e.body_hi, face(e, -d, py));
      } else if (d < 0.5f && e.rim < 0) {
        // Without a rim the edge pixels fade into the darkest face colour.
        canvas.at(x, y) = ramp(e.body_lo, e.body_hi, face(e, 0, py) * (0.5f - d) * 2.0f);
      } else if (e.rim >= 0 && d <= e.rim_width) {
        canvas.at(x, y) = static_cast<std::uint8_t>(e.rim);
      } else if (e.halo_lo >= 0 && d <= e.rim_width + e.halo_radius) {
        // t runs from 1 at the rim's outer edge to 0 at the halo's end, and squaring makes the
        // shadow fade quickly.
        const float t = 1.0f - (d - std::max(e.rim_width, 0.0f)) / e.halo_radius;
        canvas.at(x, y) = ramp(e.halo_lo, e.halo_hi, t * t);
      }
    }
  }
}

void add_glow(std::vector<float>& light, const Field& field, float radius, float strength) {
  const Rect a = field.area();
  for (int y = a.y; y < a.bottom(); ++y)
    for (int x = a.x; x < a.right(); ++x) {
      const float d = field.at(x, y);
      if (!std::isfinite(d)) continue;
      // Inside a shape g is 1; at one radius out it is about 0.37. The index assumes rows of
      // kWidth floats.
      const float g = d <= 0 ? 1.0f : std::exp(-d / radius);
      light[static_cast<std::size_t>(y * kWidth + x)] += strength * g;
    }
}

}  // namespace demo33::pictures
