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

// Yellow to white chrome with a black rim and a short shadow, to stand out of the flow.
const Emboss kStamp{150, killi::kRampTop, Look::Chrome, 2.0f, 0, 0, 4, 1.3f, 14, 2, 1.8f};
// Without the shadow and with a thinner rim, for words whose box is barely taller than them.
const Emboss kStampLean{150, killi::kRampTop, Look::Chrome, 2.0f, 0, 0, 4, 1.0f};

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
      const Vec2 p{static_cast<float>(x),
                   y0 + amp * 0.6f * std::sin(static_cast<float>(x) * 0.16f + static_cast<float>(k))};
      f.stroke(prev, p, hw);
      prev = p;
    }
  }
}

}  // namespace

Picture killi_texture() {
  // Seen brightened by 10, so everything stays at or below 229. The map jumps by many rows
  // between neighbouring samples (its rings are steep), so any fine detail here would come out
  // as speckle: the texture is broad, slow waves instead, periodic over the 200 rows and 320
  // columns the reads wrap around, so the flow carries smooth bands of colour. It keeps to the
  // violet..green part of the ramp; the stamps above it are yellow to white.
  Picture p{record_killi(), Canvas(0)};
  Canvas& c = p.pixels;
  constexpr float kTurn = 2 * kPi;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float u = static_cast<float>(x) / kWidth, v = static_cast<float>(y) / kHeight;
      const float swell = std::sin(kTurn * v + 0.9f * std::sin(kTurn * u));
      const float ripple = std::sin(kTurn * (2 * u + 2 * v));
      c.at(x, y) = static_cast<std::uint8_t>(std::lround(110 + 60 * swell + 21 * ripple));
    }
  return p;
}

Picture killi_stamps() {
  Picture p{record_killi(), Canvas(kClear)};
  Canvas& c = p.pixels;
  letter(c, {39, 16, 113, 23}, "KILLI", {16, 0.08f, 0.14f, 2.2f}, kStampLean);                    // 1
  emblem(c, {10, 48, 82, 45}, kStamp, [](Field& f) { spiral(f, {51, 70.5f}, 3.0f, 33, 1.5f); });  // 2
  // 3: too narrow for a word that reads: a falling drop.
  emblem(c, {127, 58, 50, 25}, kStamp, [](Field& f) {
    f.polygon({{152, 61}, {158, 72}, {152, 80}, {146, 72}});
    f.disc({152, 73}, 6);
    f.stroke({134, 70}, {140, 70}, 1.2f);
    f.stroke({164, 70}, {170, 70}, 1.2f);
  });
  emblem(c, {177, 7, 97, 50}, kStamp, [](Field& f) { waves(f, {177, 7, 97, 50}, 3, 8, 1.6f); });  // 4
  letter(c, {6, 134, 97, 35}, "STREAM", {18, 0.1f, 0.1f, 1.1f}, kStamp);                          // 5
  letter(c, {121, 127, 154, 41}, "LIQUID LIGHT", {18, 0.1f, 0.12f, 1.4f}, kStamp);                // 6
  letter(c, {132, 95, 95, 26}, "MELT", {17, 0.09f, 0.14f, 2.0f}, kStampLean);                     // 7
  return p;
}

}  // namespace demo33::pictures::art
