// Pictures of the glowing grid and of the wobble that follows it: the stamps over the noise and
// the medallion, drawn only in the colours that stay lit when the grid fades out.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

constexpr float kPi = 3.14159265f;

const Emboss kIce{70, trangi::kRampTop, Look::Chrome, 2.0f, 0, 0, 8, 1.3f};

std::vector<Vec2> triangle(Vec2 c, float r, float turn) {
  std::vector<Vec2> v;
  for (int i = 0; i < 3; ++i) {
    const float a = turn - kPi / 2 + static_cast<float>(i) * 2 * kPi / 3;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}

void outline(Field& f, const std::vector<Vec2>& pts, float hw) {
  for (std::size_t i = 0; i < pts.size(); ++i) f.stroke(pts[i], pts[(i + 1) % pts.size()], hw);
}

}  // namespace

Picture trangi_stamps() {
  Picture p{record_trangi(), Canvas(kClear)};
  Canvas& c = p.pixels;
  // 1: 67 x 44 at (14, 0): nested triangles.
  emblem(c, {14, 0, 67, 44}, kIce, [](Field& f) {
    outline(f, triangle({47.5f, 24.5f}, 19, 0), 1.7f);
    outline(f, triangle({47.5f, 24.5f}, 10, kPi), 1.3f);
    f.disc({47.5f, 24.5f}, 2.5f);
  });
  // 2: 127 x 29 at (18, 45).
  letter(c, {18, 45, 127, 29}, "TRANGI", {22, 0.1f, 0.12f, 2.0f}, kIce);
  // 3: 102 x 45 at (17, 75): a lattice in a diamond.
  emblem(c, {17, 75, 102, 45}, kIce, [](Field& f) {
    const Vec2 left{26, 97.5f}, u{42, -18}, v{42, 18};
    const auto at_ab = [&](float a, float b) { return Vec2{left.x + a * u.x + b * v.x, left.y + a * u.y + b * v.y}; };
    outline(f, {at_ab(0, 0), at_ab(1, 0), at_ab(1, 1), at_ab(0, 1)}, 1.7f);
    for (int k = 1; k <= 3; ++k) {
      const float t = static_cast<float>(k) / 4;
      f.stroke(at_ab(t, 0), at_ab(t, 1), 0.9f);
      f.stroke(at_ab(0, t), at_ab(1, t), 0.9f);
    }
  });
  // 4: 48 x 23 at (23, 120).
  // Too small a box for a word that reads: a glowing star.
  emblem(c, {23, 120, 48, 23}, kIce, [](Field& f) {
    const Vec2 m{47, 131.5f};
    for (int i = 0; i < 8; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 8;
      const float r = i % 2 ? 6.0f : 9.5f;
      f.stroke({m.x + 3 * std::cos(a), m.y + 3 * std::sin(a)}, {m.x + r * std::cos(a), m.y + r * std::sin(a)}, 1.1f);
    }
    f.disc(m, 2.5f);
  });
  // 5: 167 x 29 at (25, 144).
  letter(c, {25, 144, 167, 29}, "SWINGING LINES", {17, 0.1f, 0.1f, 1.0f}, kIce);
  // 7: 218 x 44 at (88, 0): laid into the trails, where it fades with them. It keeps to the
  // top 30 rows of its box: the medallion stamped with it lies below them.
  letter(c, {88, 0, 218, 30}, "AFTERGLOW", {24, 0.1f, 0.14f, 2.0f}, Emboss{120, trangi::kRampTop, Look::Tube, 3.0f});
  return p;
}

Picture medallion() {
  // Trangi stamps the 168 x 145 block at (35, 46) of its even lines, under "AFTERGLOW" on the odd
  // lines at rows 72..102 (rows 26..56 of the block), and keeps only the gold 218..223 lit once
  // its palette has faded; kurttu wobbles rows 0..134 of the block through a palette that is
  // black but for that gold and a grey ramp. So the medallion lies in rows 58..134, all gold, and
  // carries no name: both scenes show it.
  Picture p{record_trangi(), Canvas(kClear)};
  Canvas& c = p.pixels;
  const Vec2 m{84, 96};
  const Emboss gold{trangi::kGoldLo, trangi::kGoldHi, Look::Chrome, 2.0f, m.y - 37, m.y + 37, trangi::kGreyLo, 1.2f};
  emblem(c, {0, 57, 168, 79}, gold, [&](Field& f) {
    f.ring(m, 35, 2.2f);
    f.ring(m, 28.5f, 0.9f);
    for (int i = 0; i < 24; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 24;
      const float r0 = 30.5f, r1 = i % 2 ? 31.8f : 32.8f;
      f.stroke({m.x + r0 * std::cos(a), m.y + r0 * std::sin(a)}, {m.x + r1 * std::cos(a), m.y + r1 * std::sin(a)},
               0.7f);
    }
    f.polygon(star(m, 8, 25, 10));
    Field hole(f.area(), 4);
    hole.polygon(star(m, 8, 14, 6, kPi / 8));
    f.carve(hole, 1.2f);
    f.disc(m, 4.5f);
  });
  // Silver wings either side, so the shape still reads as it slides and wobbles; they go dark
  // with trangi's closing fade, the gold stays.
  const Emboss silver{
      trangi::kGreyLo + 4, trangi::kGreyHi, Look::Chrome, 2.0f, m.y - 12, m.y + 12, trangi::kGreyLo, 1.2f};
  emblem(c, {0, 80, 168, 33}, silver, [&](Field& f) {
    for (const float side : {-1.0f, 1.0f})
      for (int k = 0; k < 3; ++k) {
        const float y = m.y - 8 + 8 * static_cast<float>(k);
        f.stroke({m.x + side * 40, y}, {m.x + side * (72 - 6 * static_cast<float>(k)), y + (k - 1) * 4.0f}, 1.6f);
      }
  });
  return p;
}

}  // namespace demo33::pictures::art
