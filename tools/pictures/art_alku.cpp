// Pictures of the opening: the glow that builds the spiral, the three text blocks, the palette
// card and the dot of the point cloud.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

constexpr float kPi = 3.14159265f;

// A round glow of the given peak, falling smoothly to zero at radius r.
float glow_profile(float d, float r, float peak) {
  if (d >= r) return 0.0f;
  const float u = 1.0f - (d / r) * (d / r);
  return peak * u * u;
}

void add_blob(Light& l, float cx, float cy, float r, float peak) {
  for (int y = std::max(0, static_cast<int>(cy - r)); y <= std::min(kHeight - 1, static_cast<int>(cy + r)); ++y)
    for (int x = std::max(0, static_cast<int>(cx - r)); x <= std::min(kWidth - 1, static_cast<int>(cx + r)); ++x)
      at(l, x, y) += glow_profile(std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy), r, peak);
}

// The spiral arm of the opening, drawn as a still: blobs wheeling outward, growing as they go.
void spiral_arm(Light& l, float cx, float cy, float step, int count, float peak) {
  for (int i = count; i >= 1; --i) {
    const float a = 0.42f * static_cast<float>(i), r = step * static_cast<float>(i);
    add_blob(l, cx + std::sin(a) * r, cy + std::cos(a) * r * 0.85f, 8 + 0.45f * static_cast<float>(i), peak);
  }
}

std::uint8_t glow_index(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, static_cast<float>(alku::kGlowTop))));
}

const Emboss kText{alku::kTextLo, alku::kTextHi, Look::Tube, 3.0f};

}  // namespace

Picture glow_blob() {
  Picture p{palette_alku(), Canvas(0)};
  Light l = dark();
  // Elsewhere on the picture: the spiral it builds, so the picture shows what it is for.
  spiral_arm(l, 190, 100, 3.5f, 30, 95);
  // The stamp itself: columns 1..30, rows 1..30, centred on (15.5, 15.5), zero at its edges.
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 34; ++x) at(l, x, y) = 0;
  for (int y = 1; y <= 30; ++y)
    for (int x = 1; x <= 30; ++x)
      at(l, x, y) =
          glow_profile(std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f), 14.5f, 60.0f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p.pixels.at(x, y) = glow_index(at(l, x, y));
  return p;
}

Picture alku_text() {
  Picture p{palette_alku(), Canvas(kClear)};
  Canvas& c = p.pixels;
  // Block 1 lies in rows 10..67, block 2 in rows 72..130, block 3 in rows 135..192.
  // Every line at least 16 pixels tall: the layer is blurred and darkened as it is drawn.
  letter(c, {16, 10, 288, 33}, "DEMO 33", {29, 0.1f, 0.12f, 2.2f}, kText);
  letter(c, {8, 44, 304, 23}, "A SHOW IN TEN SCENES", {17, 0.09f, 0, 1.2f}, kText);
  letters(c, {12, 74, 296, 55}, {"CODE * GRAPHICS", "AND MUSIC"}, {1, 1}, {20, 0.1f, 0.08f, 1.9f}, kText);
  letters(c, {10, 137, 300, 54}, {"GREETINGS TO ALL", "DEMO LOVERS"}, {1, 1}, {20, 0.1f, 0.08f, 1.9f}, kText);
  return p;
}

Picture alku_palette_card() {
  // Only the palette of this picture reaches the screen; its pixels show that palette off.
  Picture p{palette_alku(), Canvas(0)};
  Light l = dark();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::hypot(static_cast<float>(x) - 160.0f, (static_cast<float>(y) - 100.0f) * 1.3f);
      at(l, x, y) = 40.0f * std::exp(-d / 70.0f);
    }
  spiral_arm(l, 160, 84, 2.6f, 30, 60);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p.pixels.at(x, y) = glow_index(at(l, x, y));
  letter(p.pixels, {40, 150, 240, 40}, "ALKU", {30, 0.1f, 0.1f, 2.4f}, kText);
  // The whole ramp as a band along the top.
  for (int x = 32; x < 288; ++x)
    for (int y = 10; y < 16; ++y) p.pixels.at(x, y) = static_cast<std::uint8_t>(x - 32);
  return p;
}

Picture dot_cloud() {
  Picture p{palette_vertoki(), Canvas(0)};
  Canvas& c = p.pixels;
  // The rest of the picture: a turning sphere of dots with a ring of dots about it, each a
  // small glow in the dot ramp, dimmer with depth.
  Light l = dark();
  const auto dot = [&](float x, float y, float z) {
    const float ca = std::cos(0.5f), sa = std::sin(0.5f);
    const float y1 = ca * y - sa * z, z1 = sa * y + ca * z;
    const float s = 220.0f / (z1 + 260.0f);
    add_blob(l, 160 + x * s, 90 + y1 * s, 3.4f * s, 34.0f * s * s);
  };
  const int n = 520;
  for (int i = 0; i < n; ++i) {  // points spread evenly over the sphere (golden angle)
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const float y = 1 - 2 * t, r = std::sqrt(1 - y * y), a = 2.39996f * static_cast<float>(i);
    dot(70 * r * std::cos(a), 70 * y, 70 * r * std::sin(a));
  }
  for (int i = 0; i < 120; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 120;
    dot(118 * std::cos(a), 0, 118 * std::sin(a));
  }
  for (int y = 16; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      c.at(x, y) = static_cast<std::uint8_t>(std::lround(std::min(at(l, x, y), static_cast<float>(vertoki::kDotTop))));
  letter(c, {60, 176, 200, 22}, "VERTOKI", {16, 0.1f, 0.1f, 2.0f},
         Emboss{vertoki::kArtLo + 8, vertoki::kArtHi, Look::Chrome, 2.0f});
  // The dot: the 10 x 8 block at the top-left corner, a soft disc in 1..62 with a clear
  // column on its right, so the sprite's transparency (a pixel and its right neighbour both 0)
  // frames it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const float dx = (static_cast<float>(x) - 4.0f) / 4.6f, dy = (static_cast<float>(y) - 3.5f) / 3.9f;
      const float d2 = dx * dx + dy * dy;
      c.at(x, y) = d2 < 1.0f ? static_cast<std::uint8_t>(std::lround(18.0f + 44.0f * (1.0f - d2))) : 0;
    }
  // The scene raises bytes 0..4,000 by 41 before use: store them 41 lower, so the background
  // there becomes 0 again (stored as 215).
  for (std::size_t k = 0; k <= 4000; ++k) c.bytes()[k] = static_cast<std::uint8_t>(c.bytes()[k] - 41);
  return p;
}

}  // namespace demo33::pictures::art
