// Pictures of the flowing scene: the texture that streams through the map, and the stamps laid
// over the flow.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

constexpr float kPi = 3.14159265f;

const Emboss kStamp{110, killi::kRampTop, Look::Chrome, 2.0f, 0, 0, 4, 1.3f};

void spiral(Field& f, Vec2 c, float turns, float r_max, float hw) {
  Vec2 prev = c;
  const int steps = static_cast<int>(turns * 48);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float a = t * turns * 2 * kPi;
    const Vec2 p{c.x + r_max * t * std::cos(a), c.y + r_max * t * std::sin(a) * 0.5f};
    f.stroke(prev, p, hw);
    prev = p;
  }
}

void waves(Field& f, Rect box, int count, float amp, float hw) {
  for (int k = 0; k < count; ++k) {
    const float y0 = box.cy() + (static_cast<float>(k) - static_cast<float>(count - 1) / 2) * amp * 1.6f;
    Vec2 prev{static_cast<float>(box.x) + 6, y0};
    for (int x = box.x + 7; x < box.right() - 6; ++x) {
      const Vec2 p{static_cast<float>(x), y0 + amp * 0.6f * std::sin(static_cast<float>(x) * 0.16f + static_cast<float>(k))};
      f.stroke(prev, p, hw);
      prev = p;
    }
  }
}

}  // namespace

Picture killi_texture() {
  // Seen brightened by 10, so everything stays at or below 229.
  Picture p{record_killi(), Canvas(0)};
  Canvas& c = p.pixels;
  Light l = dark();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Soft interference of diagonal bands and rings: bold features for the flow to carry.
      const float bands = std::sin(fx * 0.045f + std::sin(fy * 0.03f) * 1.8f);
      const float rings = std::sin(std::hypot(fx - 128, fy - 100) * 0.12f);
      at(l, x, y) = 0.3f + 0.16f * bands + 0.12f * rings;
    }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) c.at(x, y) = ramp(0, killi::kTextureTop, at(l, x, y));
  // Emblems and the name, in the columns the map reads first (0..255).
  const Emboss bright{90, killi::kTextureTop, Look::Chrome, 2.5f, 0, 0, 6, 1.5f};
  emblem(c, {0, 0, kWidth, kHeight}, bright, [](Field& f) {
    f.ring({40, 40}, 26, 3);
    f.ring({40, 40}, 16, 2);
    f.disc({40, 40}, 7);
    f.polygon(star({218, 38}, 5, 26, 11, 0.2f));
    f.ring({278, 160}, 24, 3);
    f.polygon(star({278, 160}, 8, 17, 7));
  });
  letter(c, {10, 68, 250, 70}, "KILLI", {58, 0.12f, 0.16f, 2.4f}, bright);
  letter(c, {16, 150, 220, 30}, "FLOW", {22, 0.11f, 0.12f, 2.6f},
         Emboss{70, 200, Look::Tube, 2.0f, 0, 0, 6, 1.2f});
  return p;
}

Picture killi_stamps() {
  Picture p{record_killi(), Canvas(kClear)};
  Canvas& c = p.pixels;
  letter(c, {39, 16, 113, 23}, "KILLI", {16, 0.11f, 0.14f, 2.2f}, kStamp);                    // 1
  emblem(c, {10, 48, 82, 45}, kStamp, [](Field& f) { spiral(f, {51, 70.5f}, 3.0f, 33, 1.5f); });  // 2
  letter(c, {127, 58, 50, 25}, "FLOW", {14, 0.11f, 0.1f, 1.7f}, kStamp);                     // 3
  emblem(c, {177, 7, 97, 50}, kStamp, [](Field& f) { waves(f, {177, 7, 97, 50}, 3, 8, 1.6f); });  // 4
  letter(c, {6, 134, 97, 35}, "STREAM", {18, 0.11f, 0.12f, 1.7f}, kStamp);                   // 5
  letters(c, {121, 127, 154, 41}, {"LIQUID", "LIGHT"}, {1, 1}, {16, 0.11f, 0.12f, 2.0f}, kStamp);  // 6
  letter(c, {132, 95, 95, 26}, "MELT", {17, 0.11f, 0.14f, 2.0f}, kStamp);                    // 7
  return p;
}

}  // namespace demo33::pictures::art
