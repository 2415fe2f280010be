/*
 * Paints the canvas, fills palette entries and draws shapes into signed distance fields. All
 * palette colours pass through set_entry, which clamps each component to 0..63. Each Field shape
 * visits only the pixels that clip returns for its box grown by reach. It takes the signed
 * distance from each pixel centre and keeps the minimum with the stored value, so shapes unite in
 * any order; carve subtracts another field with max.
 */
#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace demo33::pictures {

// Rows and columns run up to bottom() and right(), both exclusive; r must lie on the canvas, since
// at() indexes the buffer directly.
void Canvas::fill(Rect r, std::uint8_t value) {
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) at(x, y) = value;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Gives 0 at or below e0, 1 at or above e1 and 0.5 midway, easing in and out between them.
float smoothstep(float e0, float e1, float v) {
  const float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Example: ramp(32, 47, 0.5) gives 32 + 7.5 = 39.5, which lround takes to 40; brightness above 1
// gives hi.
std::uint8_t ramp(int lo, int hi, float brightness) {
  const float v = static_cast<float>(lo) + clamp01(brightness) * static_cast<float>(hi - lo);
  return static_cast<std::uint8_t>(std::lround(v));
}

void set_entry(Palette& pal, int i, int r, int g, int b) {
  const auto c = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 63)); };
  pal[static_cast<std::size_t>(3 * i)] = c(r);
  pal[static_cast<std::size_t>(3 * i + 1)] = c(g);
  pal[static_cast<std::size_t>(3 * i + 2)] = c(b);
}

void gradient(Palette& pal, int first, int last, std::initializer_list<Stop> stops) {
  const std::vector<Stop> s(stops);
  // Entry i sits at t = (i - first) / (last - first); a one-entry range uses t 0.
  for (int i = first; i <= last; ++i) {
    const float t = last == first ? 0.0f : static_cast<float>(i - first) / static_cast<float>(last - first);
    std::size_t k = 0;
    while (k + 2 < s.size() && t > s[k + 1].t) ++k;
    // With stops in rising t, k picks the pair around t, and the last pair also serves beyond it.
    // Example: stops at 0, 0.5 and 1 over entries 0..10: entry 7 has t 0.7, k 1 and u (0.7 - 0.5)
    // / 0.5 = 0.4.
    const Stop& a = s[k];
    const Stop& b = s[std::min(k + 1, s.size() - 1)];
    // Clamping u gives entries outside the stops the colour of the nearest end stop; a single stop
    // pairs with itself and gets u 0.
    const float u = b.t > a.t ? clamp01((t - a.t) / (b.t - a.t)) : 0.0f;
    set_entry(pal, i, static_cast<int>(std::lround(a.r + (b.r - a.r) * u)),
              static_cast<int>(std::lround(a.g + (b.g - a.g) * u)),
              static_cast<int>(std::lround(a.b + (b.b - a.b) * u)));
  }
}

void grey_ramp(Palette& pal, int first, int last) {
  // Entry first + 15 gets 60; from first + 16 on, set_entry clamps 64 and above to 63.
  for (int i = first; i <= last; ++i) set_entry(pal, i, 4 * (i - first), 4 * (i - first), 4 * (i - first));
}

Field::Field(Rect area, float reach)
    : area_(area),
      reach_(reach),
      d_(static_cast<std::size_t>(area.w * area.h), std::numeric_limits<float>::infinity()) {}

// Low edges are floored, and high edges are ceiled and get one added to become exclusive. Example:
// reach 2, x0 10.3, x1 20.6 give columns 8 up to 24. A box outside the area gives zero size.
Rect Field::clip(float x0, float y0, float x1, float y1) const {
  const int ix0 = std::max(area_.x, static_cast<int>(std::floor(x0 - reach_)));
  const int iy0 = std::max(area_.y, static_cast<int>(std::floor(y0 - reach_)));
  const int ix1 = std::min(area_.right(), static_cast<int>(std::ceil(x1 + reach_)) + 1);
  const int iy1 = std::min(area_.bottom(), static_cast<int>(std::ceil(y1 + reach_)) + 1);
  return Rect{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

void Field::stroke(Vec2 a, Vec2 b, float half_width) {
  const Rect r = clip(std::min(a.x, b.x) - half_width, std::min(a.y, b.y) - half_width, std::max(a.x, b.x) + half_width,
                      std::max(a.y, b.y) + half_width);
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  for (int y = r.y; y < r.bottom(); ++y) {
    for (int x = r.x; x < r.right(); ++x) {
      const float px = static_cast<float>(x) + 0.5f - a.x, py = static_cast<float>(y) + 0.5f - a.y;
      // A zero-length segment measures from a alone and gives a disc. Example: a (0,0), b (10,0),
      // half width 1, pixel (5,2): centre (5.5,2.5), t 0.55, cell 1.5.
      const float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0.0f;
      const float ex = px - t * dx, ey = py - t * dy;
      const float d = std::sqrt(ex * ex + ey * ey) - half_width;
      float& cell = d_[index(x, y)];
      cell = std::min(cell, d);
    }
  }
}

void Field::strokes(const std::vector<Segment>& segs, float half_width) {
  for (const Segment& s : segs) stroke(s.a, s.b, half_width);
}

void Field::disc(Vec2 c, float r) {
  const Rect rc = clip(c.x - r, c.y - r, c.x + r, c.y + r);
  for (int y = rc.y; y < rc.bottom(); ++y)
    for (int x = rc.x; x < rc.right(); ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - c.x, static_cast<float>(y) + 0.5f - c.y) - r;
      float& cell = d_[index(x, y)];
      cell = std::min(cell, d);
    }
}

void Field::ring(Vec2 c, float radius, float half_width) {
  const float r = radius + half_width;
  const Rect rc = clip(c.x - r, c.y - r, c.x + r, c.y + r);
  for (int y = rc.y; y < rc.bottom(); ++y)
    for (int x = rc.x; x < rc.right(); ++x) {
      const float dist = std::hypot(static_cast<float>(x) + 0.5f - c.x, static_cast<float>(y) + 0.5f - c.y);
      // Negative within half_width of the circle of `radius` on either side.
      const float d = std::fabs(dist - radius) - half_width;
      float& cell = d_[index(x, y)];
      cell = std::min(cell, d);
    }
}

void Field::polygon(const std::vector<Vec2>& pts) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Vec2& p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const Rect rc = clip(x0, y0, x1, y1);
  const std::size_t n = pts.size();
  for (int y = rc.y; y < rc.bottom(); ++y)
    for (int x = rc.x; x < rc.right(); ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float best = std::numeric_limits<float>::infinity();
      bool inside = false;
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = pts[j];
        const Vec2& b = pts[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float wx = px - a.x, wy = py - a.y;
        const float len2 = ex * ex + ey * ey;
        const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
        const float qx = wx - t * ex, qy = wy - t * ey;
        best = std::min(best, qx * qx + qy * qy);
        // Even-odd crossing test on a ray towards +x; the straddle test keeps ey nonzero whenever
        // the division runs.
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * ex / ey) inside = !inside;
      }
      const float d = inside ? -std::sqrt(best) : std::sqrt(best);
      float& cell = d_[index(x, y)];
      cell = std::min(cell, d);
    }
}

void Field::carve(const Field& other, float gap) {
  for (int y = area_.y; y < area_.bottom(); ++y)
    for (int x = area_.x; x < area_.right(); ++x) {
      if (!other.contains(x, y)) continue;
      float& cell = d_[index(x, y)];
      // Where other is below gap the cell becomes positive, so outside; infinite cells in other
      // give minus infinity and leave it as it was.
      cell = std::max(cell, gap - other.at(x, y));
    }
}

std::vector<Vec2> star(Vec2 c, int points, float r_out, float r_in, float turn) {
  std::vector<Vec2> v;
  const float pi = 3.14159265f;
  for (int i = 0; i < 2 * points; ++i) {
    // With turn 0 the first tip points straight up, since y grows downwards.
    const float a = turn - pi / 2 + static_cast<float>(i) * pi / static_cast<float>(points);
    const float r = (i % 2 == 0) ? r_out : r_in;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}

}  // namespace demo33::pictures
