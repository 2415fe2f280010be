// Drawing kit of the picture generator: a 320 x 200 byte canvas, palettes built from colour
// stops, and signed distance fields in which lettering and emblems are composed before they
// are shaded into colour indices.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace demo33::pictures {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixelCount = kWidth * kHeight;

// 256 entries of red, green, blue, each 0..63 (what the colour table holds).
using Palette = std::array<std::uint8_t, 768>;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }   // one past the last column
  int bottom() const { return y + h; }  // one past the last row
  float cx() const { return static_cast<float>(x) + static_cast<float>(w) * 0.5f; }
  float cy() const { return static_cast<float>(y) + static_cast<float>(h) * 0.5f; }
};

struct Vec2 {
  float x = 0, y = 0;
};

struct Segment {
  Vec2 a, b;
};

// One picture's pixels, row-major, offset 320 y + x.
class Canvas {
 public:
  explicit Canvas(std::uint8_t fill = 0) : px_(kPixelCount, fill) {}
  std::uint8_t& at(int x, int y) { return px_[static_cast<std::size_t>(y * kWidth + x)]; }
  std::uint8_t at(int x, int y) const { return px_[static_cast<std::size_t>(y * kWidth + x)]; }
  void fill(Rect r, std::uint8_t value);
  const std::vector<std::uint8_t>& bytes() const { return px_; }
  std::vector<std::uint8_t>& bytes() { return px_; }

 private:
  std::vector<std::uint8_t> px_;
};

// A colour stop of a palette ramp: position 0..1 inside the ramp, components 0..63.
struct Stop {
  float t, r, g, b;
};

// Entries first..last become a piecewise linear ramp through the stops.
void gradient(Palette& pal, int first, int last, std::initializer_list<Stop> stops);
void set_entry(Palette& pal, int i, int r, int g, int b);
// Entries first..last become the grey ramp 4 (i - first), as the scenes set it.
void grey_ramp(Palette& pal, int first, int last);

// Index lo + brightness (0..1, clamped) of the way to hi.
std::uint8_t ramp(int lo, int hi, float brightness);

float clamp01(float v);
float smoothstep(float e0, float e1, float v);

// Signed distance field over a rectangle of the canvas: negative inside a shape, positive
// outside. Shapes are added as a union; distances are exact within `reach` pixels of a shape
// and larger (or infinite) beyond it, which is all the shading needs.
class Field {
 public:
  Field(Rect area, float reach);
  const Rect& area() const { return area_; }
  float at(int x, int y) const { return d_[index(x, y)]; }
  bool contains(int x, int y) const { return x >= area_.x && y >= area_.y && x < area_.right() && y < area_.bottom(); }

  void stroke(Vec2 a, Vec2 b, float half_width);
  void strokes(const std::vector<Segment>& segs, float half_width);
  void disc(Vec2 c, float r);
  void ring(Vec2 c, float radius, float half_width);
  void polygon(const std::vector<Vec2>& pts);  // filled, any simple polygon
  // Removes `other`'s shapes (grown by `gap`) from this field.
  void carve(const Field& other, float gap = 0);

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>((y - area_.y) * area_.w + (x - area_.x)); }
  Rect clip(float x0, float y0, float x1, float y1) const;

  Rect area_;
  float reach_;
  std::vector<float> d_;
};

// A polygon of a regular star: `points` tips at radius r_out, valleys at r_in.
std::vector<Vec2> star(Vec2 c, int points, float r_out, float r_in, float turn = 0);

}  // namespace demo33::pictures
