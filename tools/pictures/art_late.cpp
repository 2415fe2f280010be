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
// Faces from rose to white, the part of tyravyo's ramp above its lattice, in a black rim and
// a dark blue shadow: the scene flashes every colour black or white about once a second and
// fades back by 3 a frame, and the words read as soon as faces and shadow part, so they lie at
// the two ends of the ramp.
const Emboss kLavenderSmall{72, 200, Look::Chrome, 2.0f, 0, 0, 1, 1.1f};
const Emboss kLavender{72, 200, Look::Chrome, 2.0f, 0, 0, 1, 1.2f, 4, 30, 2.0f};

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
  f.polygon({{c.x, c.y - h},
             {c.x + w, c.y - h * 0.35f},
             {c.x + w * 0.7f, c.y + h * 0.6f},
             {c.x, c.y + h},
             {c.x - w * 0.7f, c.y + h * 0.6f},
             {c.x - w, c.y - h * 0.35f}});
  Field cut(f.area(), 3);
  cut.stroke({c.x, c.y - h}, {c.x, c.y + h}, 0.1f);
  cut.stroke({c.x - w, c.y - h * 0.35f}, {c.x + w, c.y - h * 0.35f}, 0.1f);
  f.carve(cut, 0.8f);
}

// A pen nib, point down: the drawing hand.
void nib(Field& f, Vec2 c, float w, float h) {
  f.polygon(
      {{c.x - w, c.y - h}, {c.x + w, c.y - h}, {c.x + w, c.y - h * 0.2f}, {c.x, c.y + h}, {c.x - w, c.y - h * 0.2f}});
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
        if ((((k ^ (static_cast<std::uint32_t>(wx) * 73856093u) ^ (static_cast<std::uint32_t>(wy) * 19349663u)) >> 13) &
             3u) != 0)
          windows.polygon({{wx, wy}, {wx + 2.5f, wy}, {wx + 2.5f, wy + 3}, {wx, wy + 3}});
    city.carve(windows);
    x += w + 1;
  }
  Field title({0, 0, kWidth, 70}, 2);
  title.strokes(text_centered("ARKIPAIVA", 160, 14, TextStyle{36, 2.2f, 0.12f}), 3.6f);
  for (const Field* f : {&city, &title})
    for (int y = f->area().y; y < f->area().bottom(); ++y)
      for (int xx = 0; xx < kWidth; ++xx)
        if (f->at(xx, y) <= 0)
          c.at(xx, y) = static_cast<std::uint8_t>(std::lround(4 + 14 * clamp01(-f->at(xx, y) / 6)));
  return p;
}

Picture kellik_arkipaiva_cutouts() {
  // Kellik blacks out colours 224..240 on each of its cues and lets them fade back over a second
  // and more: its words have their faces in the grey ramp above (244..255, which kellik keeps
  // lit), so a new word is there on the beat, and only their glow (226..239) drops and returns.
  // Arkipaiva fades its cut-outs in through 224..239 and draws its own two in that ramp alone.
  // The rim is entry 224 (240 for kellik's), black in both scenes.
  Picture p{palette_arkipaiva(), Canvas(kClear)};
  Canvas& c = p.pixels;
  const Emboss bright{244, 255, Look::Chrome, 2.0f, 0, 0, 240, 1.2f, 226, 239, 2.0f};
  letter(c, {21, 10, 127, 48}, "KELLIK", {30, 0.1f, 0.12f, 2.0f}, bright);  // kellik 1
  emblem(c, {170, 21, 103, 48}, bright, [](Field& f) {                      // kellik 2
    clock_face(f, {221.5f, 45}, 19);
    for (const float side : {-1.0f, 1.0f}) {  // the bells on top and the ticking either side
      f.disc({221.5f + side * 13, 26}, 3.5f);
      f.stroke({221.5f + side * 27, 38}, {221.5f + side * 38, 45}, 1.4f);
      f.stroke({221.5f + side * 27, 52}, {221.5f + side * 38, 45}, 1.4f);
    }
  });
  letter(c, {17, 68, 150, 48}, "TIME WARP", {22, 0.1f, 0.12f, 2.0f}, bright);       // kellik 3
  letter(c, {185, 70, 114, 46}, "ARKIPAIVA", {20, 0.1f, 0.1f, 1.2f}, kSilver);      // arkipaiva 1
  letter(c, {21, 118, 183, 46}, "LIGHT AT WORK", {20, 0.1f, 0.1f, 1.2f}, kSilver);  // arkipaiva 2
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
  // The credits' boxes of stages 4 and 6 are too small for words that read: signs instead.
  emblem(c, {0, 0, 51, 22}, kLavenderSmall, [](Field& f) {  // stages 4, 5: code, as brackets
    f.stroke({17, 4}, {9, 11}, 1.5f);
    f.stroke({9, 11}, {17, 18}, 1.5f);
    f.stroke({34, 4}, {42, 11}, 1.5f);
    f.stroke({42, 11}, {34, 18}, 1.5f);
    f.stroke({28, 3}, {23, 19}, 1.3f);
  });
  emblem(c, {52, 0, 60, 87}, kLavender, [](Field& f) { crystal(f, {82, 43.5f}, 20, 36); });  // stage 5
  emblem(c, {0, 24, 47, 21}, kLavenderSmall, [](Field& f) {  // stages 6, 7: music, a clef-like curl
    f.ring({16, 36}, 5, 1.3f);
    f.stroke({21, 36}, {21, 27}, 1.2f);
    f.stroke({21, 27}, {36, 30}, 1.2f);
    f.disc({33, 39}, 3.2f);
    f.stroke({35.8f, 39}, {35.8f, 30}, 1.0f);
  });
  emblem(c, {0, 45, 52, 24}, kLavender, [](Field& f) {  // stage 7
    note(f, {14, 62}, 3.2f);
    note(f, {31, 60}, 3.2f);
  });
  emblem(c, {112, 0, 31, 43}, kLavender, [](Field& f) { nib(f, {127.5f, 19}, 9, 14); });  // stages 8..10
  letters(c, {7, 126, 240, 74}, {"GREETINGS", "TO ALL DEMO LOVERS"}, {1.25f, 1}, {30, 0.09f, 0.1f, 0.9f},
          kLavender);  // stages 9, 10
  // Stage 10 pastes this box at (60, 55), over the greetings at rows 45..119: the medallion sits
  // in the box's rows 66..125, which land below them.
  emblem(c, {144, 65, 175, 61}, kLavender, [](Field& f) {  // stage 10
    const Vec2 m{231.5f, 95.5f};
    f.ring(m, 27, 1.4f);
    f.ring(m, 21, 1.0f);
    f.polygon(star(m, 6, 16, 6.5f));
    Field hole(f.area(), 3);
    hole.polygon(star(m, 6, 9, 4));
    f.carve(hole, 1.0f);
    for (const float side : {-1.0f, 1.0f}) f.stroke({m.x + side * 33, m.y}, {m.x + side * 80, m.y}, 1.2f);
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
  letter(c, {60, 156, 200, 36}, "SORKKI", {26, 0.11f, 0.12f, 2.2f},
         Emboss{sorkki::kRayLo, 235, Look::Chrome, 2.0f, 0, 0, 4, 1.2f});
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
  // The small panel is pasted first (at the start of position 27), the wide one below it half a
  // position later: they read in that order.
  panel({5, 109, 98, 38});
  letter(c, {9, 112, 90, 32}, "THANKS", {22, 0.1f, 0.1f, 1.0f}, gold);
  panel({7, 20, 286, 60});
  letters(c, {12, 23, 276, 54}, {"FOR WATCHING", "THE END"}, {1, 1}, {22, 0.1f, 0.1f, 1.8f}, gold);
  return p;
}

}  // namespace demo33::pictures::art
