// Pictures of the later scenes: the mask and cut-outs of arkipaiva and kellik, the lattice
// scene's cut-outs, and the sun's palette and closing panels.
#include <algorithm>
#include <cmath>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures::art {

namespace {

constexpr float kPi = 3.14159265f;

const Emboss kSilver{arkipaiva::kGreyLo + 3, arkipaiva::kGreyHi, Look::Chrome, 2.0f, 0, 0, arkipaiva::kGreyLo, 1.3f};
// Chrome from violet through rose to white: the part of tyravyo's ramp above its lattice.
const Emboss kLavenderSmall{64, 170, Look::Chrome, 2.0f, 0, 0, 8, 1.1f};
const Emboss kLavender{64, 170, Look::Chrome, 2.0f, 0, 0, 8, 1.2f,
                       tyravyo::kGreyLo + 1, tyravyo::kGreyLo + 7, 2.0f};

void clock_face(Field& f, Vec2 c, float r) {
  f.ring(c, r, 1.8f);
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 12;
    const float r0 = r - (i % 3 == 0 ? 6.0f : 4.0f);
    f.stroke({c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)},
             {c.x + (r - 2.5f) * std::cos(a), c.y + (r - 2.5f) * std::sin(a)}, 0.9f);
  }
  f.stroke(c, {c.x + 0.55f * r * std::cos(-2.2f), c.y + 0.55f * r * std::sin(-2.2f)}, 1.6f);
  f.stroke(c, {c.x + 0.8f * r * std::cos(-0.4f), c.y + 0.8f * r * std::sin(-0.4f)}, 1.1f);
  f.disc(c, 2.5f);
}

void crystal(Field& f, Vec2 c, float w, float h) {
  f.polygon({{c.x, c.y - h}, {c.x + w, c.y - h * 0.35f}, {c.x + w * 0.7f, c.y + h * 0.6f}, {c.x, c.y + h},
             {c.x - w * 0.7f, c.y + h * 0.6f}, {c.x - w, c.y - h * 0.35f}});
  Field cut(f.area(), 3);
  cut.stroke({c.x, c.y - h}, {c.x, c.y + h}, 0.1f);
  cut.stroke({c.x - w, c.y - h * 0.35f}, {c.x + w, c.y - h * 0.35f}, 0.1f);
  f.carve(cut, 0.8f);
}

// A pen nib, point down: the drawing hand.
void nib(Field& f, Vec2 c, float w, float h) {
  f.polygon({{c.x - w, c.y - h}, {c.x + w, c.y - h}, {c.x + w, c.y - h * 0.2f}, {c.x, c.y + h},
             {c.x - w, c.y - h * 0.2f}});
  Field cut(f.area(), 3);
  cut.stroke({c.x, c.y - h * 0.05f}, {c.x, c.y + h}, 0.2f);
  cut.disc({c.x, c.y - h * 0.15f}, w * 0.28f);
  cut.stroke({c.x - w, c.y - h * 0.55f}, {c.x + w, c.y - h * 0.55f}, 0.2f);
  f.carve(cut, 0.7f);
}

void note(Field& f, Vec2 head, float s) {
  f.disc(head, s);
  f.stroke({head.x + s * 0.9f, head.y}, {head.x + s * 0.9f, head.y - 4 * s}, s * 0.3f);
  f.stroke({head.x + s * 0.9f, head.y - 4 * s}, {head.x + s * 2.6f, head.y - 2.6f * s}, s * 0.3f);
}

}  // namespace

Picture arkipaiva_mask() {
  // Only "dark or not" (pixels up to 20) matters to the scene: dark shapes darken its glow.
  // The ground is drawn in the glow ramp so that the picture itself reads as a dusk.
  Picture p{palette_arkipaiva(), Canvas(0)};
  Canvas& c = p.pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float fy = static_cast<float>(y);
      const float d = std::hypot(static_cast<float>(x) - 230, fy - 120);
      c.at(x, y) = ramp(40, 200, 0.25f + 0.45f * fy / 200.0f + 0.5f * std::exp(-d / 45.0f));
    }
  // A city skyline along the bottom, its lit windows left in the ground.
  Field city({0, 0, kWidth, kHeight}, 2);
  int x = 0;
  std::uint32_t k = 7;
  while (x < kWidth) {
    k = k * 1103515245u + 12345u;  // a fixed pattern of widths and heights
    const int w = 16 + static_cast<int>((k >> 8) % 22);
    const int h = 24 + static_cast<int>((k >> 16) % 60);
    const float l = static_cast<float>(x), r = static_cast<float>(std::min(kWidth, x + w));
    const float top = static_cast<float>(kHeight - h);
    city.polygon({{l, top}, {r, top}, {r, 200}, {l, 200}});
    if ((k >> 4) % 3 == 0) city.stroke({(l + r) / 2, top - 14}, {(l + r) / 2, top}, 0.7f);
    Field windows({0, 0, kWidth, kHeight}, 1);
    for (float wy = top + 5; wy < 192; wy += 7)
      for (float wx = l + 4; wx + 3 < r - 2; wx += 6)
        if ((((k ^ (static_cast<std::uint32_t>(wx) * 73856093u) ^ (static_cast<std::uint32_t>(wy) * 19349663u)) >> 13) & 3u) != 0) windows.polygon({{wx, wy}, {wx + 2.5f, wy}, {wx + 2.5f, wy + 3}, {wx, wy + 3}});
    city.carve(windows);
    x += w + 1;
  }
  Field title({0, 0, kWidth, 70}, 2);
  title.strokes(text_centered("ARKIPAIVA", 160, 14, TextStyle{36, 2.2f, 0.12f}), 3.6f);
  for (const Field* f : {&city, &title})
    for (int y = f->area().y; y < f->area().bottom(); ++y)
      for (int xx = 0; xx < kWidth; ++xx)
        if (f->at(xx, y) <= 0) c.at(xx, y) = static_cast<std::uint8_t>(std::lround(4 + 14 * clamp01(-f->at(xx, y) / 6)));
  return p;
}

Picture kellik_arkipaiva_cutouts() {
  // Grey ramp 224..239 only: kellik blacks those colours out on its cues and arkipaiva fades
  // them in; the rim is entry 224, black in both scenes.
  Picture p{palette_arkipaiva(), Canvas(kClear)};
  Canvas& c = p.pixels;
  letter(c, {21, 10, 127, 48}, "KELLIK", {30, 0.1f, 0.12f, 2.0f}, kSilver);                 // kellik 1
  emblem(c, {170, 21, 103, 48}, kSilver, [](Field& f) { clock_face(f, {196, 45}, 20); });
  letters(c, {220, 21, 53, 48}, {"TICK", "TOCK"}, {1, 1}, {14, 0.11f, 0.1f, 1.6f}, kSilver);  // kellik 2
  letter(c, {17, 68, 150, 48}, "TIME WARP", {22, 0.1f, 0.12f, 1.9f}, kSilver);              // kellik 3
  letters(c, {185, 70, 114, 46}, {"ARKIPAIVA", "EVERY DAY"}, {1.2f, 1}, {15, 0.11f, 0.1f, 1.7f}, kSilver);
  letters(c, {21, 118, 183, 46}, {"LINES OF", "LIGHT AT WORK"}, {1, 1}, {16, 0.1f, 0.1f, 1.8f}, kSilver);
  return p;
}

Picture tyravyo_first() {
  Picture p{record_tyravyo(), Canvas(kClear)};
  Canvas& c = p.pixels;
  emblem(c, {5, 1, 93, 47}, kLavender, [](Field& f) {  // a lattice in a ring, swaying
    const Vec2 m{51.5f, 24.5f};
    const float r = 18;
    f.ring(m, r + 2.5f, 1.4f);
    for (int k = -3; k <= 3; ++k) {
      const float off = static_cast<float>(k) * 5.2f;
      const float half = std::sqrt(std::max(0.0f, r * r - off * off));
      for (const float turn : {0.5f, -0.5f}) {  // two families of chords, leaning either way
        const float ux = std::cos(kPi / 2 + turn), uy = std::sin(kPi / 2 + turn);
        const Vec2 o{m.x - uy * off, m.y + ux * off};
        f.stroke({o.x - ux * half, o.y - uy * half}, {o.x + ux * half, o.y + uy * half}, 0.9f);
      }
    }
    f.stroke({m.x - 40, m.y}, {m.x - r - 5, m.y}, 1.2f);
    f.stroke({m.x + r + 5, m.y}, {m.x + 40, m.y}, 1.2f);
  });
  letter(c, {0, 49, 218, 46}, "TYRAVYO", {32, 0.1f, 0.14f, 2.0f}, kLavender);
  letter(c, {2, 95, 112, 38}, "LATTICE", {20, 0.1f, 0.12f, 1.8f}, kLavender);
  letter(c, {3, 134, 204, 45}, "CREDITS ROLL", {22, 0.1f, 0.12f, 1.8f}, kLavender);
  return p;
}

Picture tyravyo_second() {
  Picture p{record_tyravyo(), Canvas(kClear)};
  Canvas& c = p.pixels;
  letter(c, {0, 0, 51, 22}, "CODE", {16, 0.11f, 0.1f, 1.4f}, kLavenderSmall);                 // stages 4, 5
  emblem(c, {52, 0, 60, 87}, kLavender, [](Field& f) { crystal(f, {82, 43.5f}, 20, 36); });  // stage 5
  letter(c, {0, 24, 47, 21}, "MUSIC", {14, 0.11f, 0.08f, 1.3f}, kLavenderSmall);             // stages 6, 7
  emblem(c, {0, 45, 52, 24}, kLavender, [](Field& f) {                                    // stage 7
    note(f, {14, 62}, 3.2f);
    note(f, {31, 60}, 3.2f);
  });
  emblem(c, {112, 0, 31, 43}, kLavender, [](Field& f) { nib(f, {127.5f, 21.5f}, 9, 17); });  // stages 8..10
  letters(c, {7, 126, 240, 74}, {"GREETINGS", "TO ALL DEMO LOVERS"}, {1.4f, 1}, {30, 0.1f, 0.12f, 1.9f},
          kLavender);                                                                    // stages 9, 10
  emblem(c, {144, 4, 175, 122}, kLavender, [](Field& f) {                                // stage 10
    const Vec2 m{231.5f, 65};
    f.ring(m, 52, 1.4f);
    f.ring(m, 42, 1.0f);
    f.polygon(star(m, 6, 30, 12));
    Field hole(f.area(), 3);
    hole.polygon(star(m, 6, 18, 7));
    f.carve(hole, 1.2f);
  });
  return p;
}

Picture sorkki_palette_card() {
  // Only the palette of this picture is used; the pixels show the sun in the values the scene
  // puts on screen (the sheet shows them through the scene's shifted, darkened palette): a
  // ground near 186 that sinks toward the corners, rays a dozen steps above it, a white core.
  Picture p{palette_sorkki(), Canvas(0)};
  Canvas& c = p.pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float d = std::hypot(fx - 160, fy - 90);
      const float a = std::atan2(fy - 90, fx - 160);
      const float ray = std::pow(std::max(0.0f, std::cos(a * 14)), 6.0f) * std::exp(-d / 120);
      float v = 188 - 70 * smoothstep(90, 200, d) + 16 * ray + 18 * std::exp(-d / 28);
      v = std::min(v, static_cast<float>(sorkki::kRayHi));
      c.at(x, y) = static_cast<std::uint8_t>(std::lround(v));
    }
  letter(c, {60, 156, 200, 36}, "SORKKI", {26, 0.11f, 0.12f, 2.2f}, Emboss{sorkki::kRayLo, 235, Look::Chrome, 2.0f, 0, 0, 4, 1.2f});
  return p;
}

Picture sorkki_panels() {
  // Opaque panels, seen through the sun's palette (entry n shows colour n - 1 darkened by 15).
  Picture p{palette_sorkki(), Canvas(0)};
  Canvas& c = p.pixels;
  const auto panel = [&](Rect r) {
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) {
        const float v = static_cast<float>(y - r.y) / static_cast<float>(r.h);
        c.at(x, y) = ramp(28, 80, 0.9f - 0.7f * v);
      }
    const float l = static_cast<float>(r.x) + 2.5f, t = static_cast<float>(r.y) + 2.5f;
    const float rr = static_cast<float>(r.right()) - 2.5f, b = static_cast<float>(r.bottom()) - 2.5f;
    emblem(c, r, Emboss{150, 200, Look::Plate, 1.0f}, [&](Field& f) {
      f.stroke({l, t}, {rr, t}, 1.0f);
      f.stroke({rr, t}, {rr, b}, 1.0f);
      f.stroke({rr, b}, {l, b}, 1.0f);
      f.stroke({l, b}, {l, t}, 1.0f);
    });
  };
  const Emboss gold{sorkki::kRayLo + 2, 238, Look::Chrome, 2.0f, 0, 0, 18, 1.2f};
  panel({5, 109, 98, 38});
  letter(c, {9, 112, 90, 32}, "THE END", {20, 0.11f, 0.1f, 1.8f}, gold);
  panel({7, 20, 286, 60});
  letters(c, {12, 23, 276, 54}, {"THANK YOU FOR WATCHING", "SEE YOU AT THE NEXT PARTY"}, {1.2f, 1},
          {18, 0.1f, 0.1f, 1.8f}, gold);
  return p;
}

}  // namespace demo33::pictures::art
