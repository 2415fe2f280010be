// The displacement maps. The scenes read them as rows, columns or 16-bit words and keep adding
// to them, so what matters is that they are smooth: gradients, swirls and ridges make the
// picture flow, while noise would only scatter it.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

template <typename F>
Picture map_of(F f) {
  Picture p{palette_maps(), Canvas(0)};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float v = f(static_cast<float>(x), static_cast<float>(y));
      p.pixels.at(x, y) = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    }
  return p;
}

}  // namespace

// killi takes its rows from here (a quarter of the byte per row), arkipaiva its columns: a
// three-armed swirl about the centre that grows outward.
Picture map_swirl() {
  return map_of([](float x, float y) {
    const float dx = x - 160, dy = (y - 100) * 1.2f;
    const float r = std::hypot(dx, dy);
    const float a = std::atan2(dy, dx);
    const float s = std::min(1.0f, r / 30.0f);  // calm at the centre, where the angle turns fast
    return 18 + 0.62f * r + 14 * s * std::sin(3 * a + 0.035f * r);
  });
}

// trangi and tyravyo read this map as 16-bit words: a two-armed spiral of soft ridges.
Picture map_words() {
  return map_of([](float x, float y) {
    const float dx = x - 150, dy = (y - 96) * 1.25f;
    const float r = std::hypot(dx, dy);
    const float a = std::atan2(dy, dx);
    const float s = std::min(1.0f, r / 120.0f);
    return 128 + 90 * s * std::sin(0.018f * r + a);
  });
}

// kellik's rows (even bytes of its map): the row, bent by slow waves.
Picture map_rows() {
  return map_of([](float x, float y) {
    return 8 + 0.94f * y + 10 * std::sin(0.035f * x + 0.02f * y) + 4 * std::sin(0.05f * y - 0.02f * x);
  });
}

// killi's columns and kellik's odd bytes: the column, scaled to 0..255 and bent.
Picture map_columns() {
  return map_of([](float x, float y) {
    return 12 + 0.72f * x + 11 * std::sin(0.04f * y + 0.015f * x) + 5 * std::sin(0.03f * x - 0.05f * y);
  });
}

// arkipaiva's rows: the row with long diagonal ridges.
Picture map_ridges() {
  return map_of([](float x, float y) {
    return 20 + 0.9f * y + 15 * std::sin(0.03f * x + 0.6f * std::sin(0.02f * y)) + 6 * std::cos(0.045f * (x + y));
  });
}

}  // namespace demo33::pictures::art
