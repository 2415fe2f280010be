#include "tools/pictures/palettes.h"

#include <algorithm>

namespace demo33::pictures {

Palette palette_alku() {
  Palette p{};
  // Night blue through violet and rose to a warm cream: overlapping blobs climb the ramp.
  gradient(p, 0, alku::kGlowTop,
           {{0.0f, 0, 0, 0},
            {0.12f, 1, 2, 12},
            {0.3f, 10, 4, 28},
            {0.5f, 32, 6, 36},
            {0.7f, 54, 18, 24},
            {0.85f, 63, 38, 18},
            {1.0f, 63, 56, 36}});
  gradient(p, alku::kGlowTop + 1, 255, {{0.0f, 63, 57, 38}, {0.6f, 63, 62, 54}, {1.0f, 63, 63, 63}});
  return p;
}

Palette palette_vertoki() {
  Palette p{};
  gradient(p, 0, vertoki::kDotTop,
           {{0.0f, 0, 0, 0}, {0.25f, 0, 6, 16}, {0.5f, 2, 22, 38}, {0.75f, 20, 46, 58}, {1.0f, 52, 63, 63}});
  gradient(p, vertoki::kDotTop + 1, 100, {{0.0f, 63, 63, 63}, {1.0f, 63, 63, 63}});
  gradient(p, 101, 120, {{0.0f, 44, 60, 63}, {1.0f, 60, 63, 63}});
  gradient(p, vertoki::kDarkLo, vertoki::kDarkHi, {{0.0f, 4, 2, 1}, {1.0f, 22, 13, 5}});
  // The cut-outs lie on the odd lines between the bright blue blobs: a dark rim (the first
  // entries), faces that start at a warm amber and climb to cream, so the lettering reads.
  gradient(p, vertoki::kArtLo, vertoki::kArtLo + 5, {{0.0f, 4, 2, 1}, {1.0f, 12, 6, 2}});
  gradient(p, vertoki::kArtLo + 6, vertoki::kArtHi,
           {{0.0f, 30, 15, 3}, {0.3f, 48, 28, 6}, {0.6f, 60, 44, 12}, {0.85f, 63, 56, 30}, {1.0f, 63, 63, 54}});
  // Noise in the blue of the cloud, dim enough to stay a ground.
  gradient(p, vertoki::kNoiseLo, vertoki::kNoiseHi, {{0.0f, 1, 2, 8}, {1.0f, 6, 11, 24}});
  // The halo is a shadow: black at the rim, fading out into the noise.
  gradient(p, vertoki::kHaloLo, vertoki::kHaloHi, {{0.0f, 4, 6, 16}, {0.75f, 0, 0, 2}, {1.0f, 0, 0, 2}});
  return p;
}

Palette palette_sunrise() {
  Palette p{};
  // 0..159 sky and sun, 160..199 the hills, 200..255 chrome lettering.
  gradient(p, 0, 159,
           {{0.0f, 1, 1, 6},
            {0.15f, 4, 3, 16},
            {0.3f, 14, 5, 26},
            {0.45f, 30, 8, 30},
            {0.6f, 48, 16, 24},
            {0.72f, 60, 30, 16},
            {0.84f, 63, 46, 18},
            {0.93f, 63, 58, 36},
            {1.0f, 63, 63, 58}});
  gradient(p, 160, 199, {{0.0f, 0, 0, 2}, {0.5f, 5, 3, 12}, {0.8f, 14, 6, 20}, {1.0f, 40, 20, 26}});
  gradient(p, 200, 255, {{0.0f, 3, 4, 12}, {0.35f, 16, 24, 44}, {0.7f, 44, 54, 63}, {1.0f, 63, 63, 63}});
  return p;
}

Palette record_killi() {
  Palette p{};
  gradient(p, 0, killi::kRampTop,
           {{0.0f, 0, 0, 0},
            {0.1f, 6, 0, 12},
            {0.25f, 18, 2, 32},
            {0.4f, 8, 16, 46},
            {0.55f, 2, 36, 44},
            {0.7f, 24, 52, 24},
            {0.85f, 58, 52, 12},
            {1.0f, 63, 63, 50}});
  grey_ramp(p, 240, 255);
  return p;
}

Palette record_trangi() {
  Palette p{};
  // The trails keep their buffer near 41..50 (read from a ground of 50, then darkened by 9) and
  // the lines lift it a few tens of steps: the ramp climbs from a deep sea blue there through
  // azure to ice white by the middle, so every line glows.
  gradient(p, 0, trangi::kRampTop,
           {{0.0f, 0, 0, 0},
            {0.18f, 1, 4, 10},
            {0.22f, 2, 8, 18},
            {0.28f, 4, 18, 34},
            {0.35f, 10, 34, 50},
            {0.42f, 26, 50, 60},
            {0.51f, 46, 60, 63},
            {0.65f, 60, 63, 63},
            {1.0f, 63, 63, 63}});
  gradient(p, trangi::kGoldLo, trangi::kGoldHi, {{0.0f, 22, 12, 2}, {0.5f, 48, 32, 6}, {1.0f, 63, 60, 36}});
  gradient(p, trangi::kNoiseLo, trangi::kNoiseHi, {{0.0f, 2, 4, 6}, {1.0f, 7, 11, 14}});
  gradient(p, trangi::kNoiseHi + 1, 239, {{0.0f, 40, 58, 63}, {1.0f, 63, 63, 63}});
  grey_ramp(p, trangi::kGreyLo, trangi::kGreyHi);
  return p;
}

Palette record_tyravyo() {
  Palette p{};
  // The lattice's buffer rests at 50 and the lines add a few steps of light to it, so the
  // screen mostly holds 50..95: a deep blue ground there, and the ramp climbs fast through
  // violet and rose to a warm white that the strongest lines and the cut-outs' highlights reach.
  gradient(p, 0, 50, {{0.0f, 0, 0, 0}, {0.6f, 2, 2, 11}, {1.0f, 6, 6, 24}});
  gradient(p, 50, 95,
           {{0.0f, 6, 6, 24},
            {0.09f, 16, 8, 38},
            {0.2f, 32, 12, 50},
            {0.38f, 50, 24, 54},
            {0.6f, 60, 42, 56},
            {0.8f, 62, 54, 58},
            {1.0f, 63, 60, 60}});
  gradient(p, 95, tyravyo::kRampTop, {{0.0f, 63, 60, 60}, {1.0f, 63, 63, 63}});
  grey_ramp(p, tyravyo::kGreyLo, tyravyo::kGreyHi);
  return p;
}

Palette palette_arkipaiva() {
  // Designed as the scene shows it, then stored without the lift the scene adds. Most of the
  // trails are faint (their values fall by one a frame), so the ramp lights up early: violet
  // tails, rose and orange bodies, gold and cream heads. Entry 0, which the scene leaves as
  // stored, is the night blue of the ground the trails have not reached.
  Palette lit{};
  gradient(lit, 1, arkipaiva::kGlowTop,
           {{0.0f, 12, 6, 14},
            {0.05f, 14, 7, 24},
            {0.13f, 22, 9, 36},
            {0.27f, 36, 12, 42},
            {0.45f, 52, 18, 36},
            {0.63f, 61, 32, 24},
            {0.79f, 63, 46, 22},
            {0.92f, 63, 58, 40},
            {1.0f, 63, 63, 56}});
  gradient(lit, arkipaiva::kGreyLo, 255, {{0.0f, 63, 63, 63}, {1.0f, 63, 63, 63}});
  Palette p{};
  for (int i = 1; i < 256; ++i) {
    const auto c = [&](int k) { return lit[static_cast<std::size_t>(3 * i + k)]; };
    set_entry(p, i, c(0) - 12, c(1) - 6, c(2) - 12);
  }
  set_entry(p, 0, 2, 3, 10);
  grey_ramp(p, arkipaiva::kGreyLo, arkipaiva::kGreyHi);
  return p;
}

Palette palette_sorkki() {
  // Designed as the sun scene shows it: entry n shows stored colour n - 1 darkened by 15, so
  // the design (components 0..48) is stored one entry lower and 15 brighter. The light field
  // mostly saturates at 189 and only a little of the rays (190..218) survives the blending, so
  // the screen holds 184..193 between the rays and 197..204 on them: that stretch climbs
  // steeply from ember red through gold to a white core, and the field's dips below it fall
  // away through crimson and plum into a deep night blue.
  Palette seen{};
  gradient(seen, 1, 70, {{0.0f, 0, 0, 0}, {1.0f, 1, 2, 11}});
  gradient(seen, 70, 130, {{0.0f, 1, 2, 11}, {0.5f, 5, 3, 19}, {1.0f, 13, 4, 25}});
  gradient(seen, 130, 170, {{0.0f, 13, 4, 25}, {0.5f, 25, 5, 23}, {1.0f, 34, 6, 13}});
  gradient(seen, 170, 184, {{0.0f, 34, 6, 13}, {1.0f, 40, 10, 5}});
  gradient(seen, 184, 194, {{0.0f, 40, 10, 5}, {1.0f, 47, 21, 3}});
  gradient(seen, 194, 197, {{0.0f, 47, 21, 3}, {1.0f, 48, 33, 6}});
  gradient(seen, 197, 199, {{0.0f, 48, 33, 6}, {1.0f, 48, 42, 14}});
  gradient(seen, 199, 202, {{0.0f, 48, 42, 14}, {1.0f, 48, 48, 38}});
  gradient(seen, 202, 240, {{0.0f, 48, 48, 38}, {0.08f, 48, 48, 46}, {1.0f, 48, 48, 48}});
  Palette p{};
  for (int n = 1; n <= 240; ++n) {
    const auto c = [&](int k) { return seen[static_cast<std::size_t>(3 * n + k)] + 15; };
    set_entry(p, n - 1, c(0), c(1), c(2));
  }
  // Entry 0 itself is shown undarkened on every odd line: a dark plum interlace.
  set_entry(p, 0, 17, 5, 12);
  grey_ramp(p, 240, 255);
  return p;
}

Palette palette_maps() {
  Palette p{};
  gradient(p, 0, 255,
           {{0.0f, 0, 0, 8},
            {0.2f, 0, 16, 40},
            {0.4f, 0, 44, 40},
            {0.6f, 36, 56, 8},
            {0.8f, 63, 36, 0},
            {1.0f, 63, 60, 50}});
  return p;
}

Palette palette_spare(int m) {
  // Records nobody reads still hold proper ramps: black to a hue of their own, to white.
  static constexpr float kHues[6][3] = {{63, 20, 8}, {10, 40, 63}, {20, 63, 20},
                                        {63, 50, 8}, {40, 12, 63}, {8, 60, 58}};
  const float* h = kHues[m % 6];
  Palette p{};
  gradient(p, 0, 255, {{0.0f, 0, 0, 0}, {0.55f, h[0], h[1], h[2]}, {1.0f, 63, 63, 63}});
  return p;
}

Palette view_killi() { return record_killi(); }

Palette view_kurttu() {
  const Palette src = record_trangi();
  Palette p{};
  for (int i = trangi::kGoldLo; i <= trangi::kNoiseLo; ++i)
    for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(3 * i + k)] = src[static_cast<std::size_t>(3 * i + k)];
  grey_ramp(p, 240, 255);
  return p;
}

Palette view_arkipaiva(const Palette& stored) {
  Palette p = stored;
  for (int i = 1; i < 256; ++i) {
    const auto c = [&](int k) { return static_cast<int>(stored[static_cast<std::size_t>(3 * i + k)]); };
    set_entry(p, i, c(0) + 12, c(1) + 6, c(2) + 12);
  }
  grey_ramp(p, arkipaiva::kGreyLo, arkipaiva::kGreyHi);
  set_entry(p, 240, 63, 63, 63);
  return p;
}

Palette view_tyravyo() { return record_tyravyo(); }

Palette view_sorkki(const Palette& stored) {
  Palette dac = stored;
  grey_ramp(dac, 240, 255);
  Palette p = dac;
  for (int n = 1; n < 256; ++n)
    for (int k = 0; k < 3; ++k)
      p[static_cast<std::size_t>(3 * n + k)] =
          static_cast<std::uint8_t>(std::max(0, dac[static_cast<std::size_t>(3 * (n - 1) + k)] - 15));
  return p;
}

}  // namespace demo33::pictures
