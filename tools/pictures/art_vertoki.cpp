// Pictures of the point cloud scene: the cut-outs over its noise, the closing cut-outs, and the
// full-screen picture that fades in from white.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

constexpr float kPi = 3.14159265f;

// Gold lettering with a dark rim and a shadow that fades into the noise. The faces are lit
// evenly: the lettering lies on the odd lines only, between the blobs, and a chrome horizon
// would leave its middle too dark to read there.
const Emboss kGold{vertoki::kArtLo + 6, vertoki::kArtHi,       Look::Plate, 2.0f, 0, 0, vertoki::kRim, 1.2f,
                   vertoki::kHaloLo,    vertoki::kHaloLo + 11, 2.5f};

// The same with a shorter shadow, for lettering that needs all of a small box.
const Emboss kGoldSmall{vertoki::kArtLo + 6, vertoki::kArtHi,       Look::Plate, 2.0f, 0, 0, vertoki::kRim, 1.2f,
                        vertoki::kHaloLo,    vertoki::kHaloLo + 11, 1.2f};

void gem(Field& f, Vec2 c, float w, float h) {
  f.polygon({{c.x, c.y - h}, {c.x + w, c.y}, {c.x, c.y + h}, {c.x - w, c.y}});
  Field hole(f.area(), 4);
  hole.polygon({{c.x, c.y - h * 0.45f}, {c.x + w * 0.45f, c.y}, {c.x, c.y + h * 0.45f}, {c.x - w * 0.45f, c.y}});
  f.carve(hole, 1.2f);
  f.disc(c, std::min(w, h) * 0.22f);
}

void sun(Field& f, Vec2 c, float r, int rays, float ray_len) {
  f.disc(c, r);
  for (int i = 0; i < rays; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(rays);
    const float r0 = r + 3, r1 = r + ray_len * (i % 2 ? 0.6f : 1.0f);
    f.stroke({c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)}, {c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)}, 1.3f);
  }
}

}  // namespace

Picture vertoki_cutouts() {
  Picture p{palette_vertoki(), Canvas(kClear)};
  Canvas& c = p.pixels;
  // 1: 233 x 44 at (23, 0): the scene's name.
  letter(c, {23, 0, 233, 44}, "VERTOKI", {32, 0.1f, 0.15f, 2.0f}, kGold);
  // 2: 54 x 26 at (154, 125): a cut gem.
  emblem(c, {154, 125, 54, 26}, kGold, [](Field& f) { gem(f, {181, 138}, 18, 7.5f); });
  // 3: 125 x 44 at (5, 62).
  letter(c, {5, 62, 125, 44}, "1000 DOTS", {20, 0.09f, 0.1f, 1.1f}, kGoldSmall);
  // 4: 36 x 25 at (16, 107): an orbit.
  emblem(c, {16, 107, 36, 25}, kGold, [](Field& f) {
    f.ring({34, 119.5f}, 6.5f, 1.2f);
    f.disc({34, 119.5f}, 2.8f);
    f.disc({40.5f, 114.5f}, 2.0f);
  });
  // 5: 77 x 47 at (8, 134).
  letter(c, {8, 134, 77, 47}, "SPIN", {30, 0.11f, 0.15f, 1.8f}, kGold);
  // 6: 110 x 26 at (170, 74).
  letter(c, {170, 74, 110, 26}, "TURN", {17, 0.08f, 0.1f, 1.7f}, kGoldSmall);
  return p;
}

Picture vertoki_finale() {
  Picture p{palette_vertoki(), Canvas(kClear)};
  Canvas& c = p.pixels;
  // 7: 169 x 44 at (60, 9).
  letter(c, {60, 9, 169, 44}, "FADE TO", {28, 0.1f, 0.12f, 2.0f}, kGold);
  // 8: 170 x 96 at (60, 77): a sun over the word, shown while the low colours fade out.
  emblem(c, {60, 77, 170, 58}, kGold, [](Field& f) { sun(f, {145, 108}, 11, 16, 12); });
  letter(c, {60, 135, 170, 38}, "WHITE", {30, 0.11f, 0.12f, 2.2f}, kGold);
  return p;
}

Picture sunrise() {
  Picture p{palette_sunrise(), Canvas(0)};
  Canvas& c = p.pixels;
  const float sx = 160, sy = 104;  // the sun sets behind the hills
  const int horizon = 128;
  // Sky: dark at the top, warming toward the horizon, with the sun's glow and faint rings.
  Light l = dark();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float sky = 0.12f + 0.55f * std::pow(clamp01(fy / static_cast<float>(horizon)), 1.6f);
      const float d = std::hypot(fx - sx, (fy - sy) * 1.15f);
      const float glow = 0.55f * std::exp(-d / 38.0f) + 0.18f * std::exp(-d / 110.0f);
      const float rings = 0.05f * std::max(0.0f, std::sin(d * 0.11f)) * std::exp(-d / 140.0f);
      const float disc = clamp01(24.5f - d);  // the sun's rim, smoothed over one pixel
      at(l, x, y) = std::min(1.0f, sky + glow + rings) * (1 - disc) + disc;
    }
  // The lower part mirrors the sky in water, darker and broken into ripples.
  for (int y = horizon; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int dy = y - horizon;
      const float wob = 2.5f * std::sin(static_cast<float>(dy) * 0.9f + static_cast<float>(x) * 0.05f);
      const int mx = std::clamp(x + static_cast<int>(std::lround(wob)), 0, kWidth - 1);
      const int my = std::max(0, horizon - 1 - dy);
      const float band = 0.75f + 0.25f * std::sin(static_cast<float>(dy) * 1.7f);
      at(l, x, y) = at(l, mx, my) * 0.7f * band;
    }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) c.at(x, y) = ramp(0, 159, at(l, x, y));
  // Hills: two ridges of soft silhouettes standing on the horizon, lit at their crest.
  for (int x = 0; x < kWidth; ++x) {
    const float fx = static_cast<float>(x);
    const float far = 108 + 8 * std::sin(fx * 0.021f + 1.0f) + 5 * std::sin(fx * 0.057f + 0.3f);
    const float near = 118 + 10 * std::sin(fx * 0.013f + 2.4f) + 4 * std::sin(fx * 0.08f);
    for (int y = 0; y < horizon; ++y) {
      const float fy = static_cast<float>(y);
      if (fy >= far) c.at(x, y) = ramp(160, 199, 0.35f + 0.5f * std::exp(-(fy - far) / 2.5f));
      if (fy >= near) c.at(x, y) = ramp(160, 199, 0.12f + 0.55f * std::exp(-(fy - near) / 1.8f));
    }
  }
  letter(c, {20, 4, 280, 50}, "DEMO 33", {40, 0.1f, 0.14f, 2.2f},
         Emboss{200, 255, Look::Chrome, 3.0f, 0, 0, 160, 1.3f});
  // Above the sun's disc, which starts at row 80.
  letter(c, {30, 54, 260, 25}, "THE SECOND ACT", {18, 0.1f, 0.1f, 1.6f},
         Emboss{205, 250, Look::Plate, 1.5f, 0, 0, 160, 1.0f});
  return p;
}

}  // namespace demo33::pictures::art
