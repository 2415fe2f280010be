#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/pictures/art.h"
#include "tools/pictures/font.h"

namespace demo33::pictures::art {

namespace {

float outer_margin(const Emboss& e) {
  return (e.rim >= 0 ? e.rim_width : 0.0f) + (e.halo_lo >= 0 ? e.halo_radius : 0.0f) + 1.0f;
}

}  // namespace

void letter(Canvas& c, Rect box, std::string_view text, const Lettering& l, Emboss e) {
  const float m = outer_margin(e);
  float cap = l.cap;
  // Shrink until the text with its stroke, rim and halo fits the box.
  for (int i = 0; i < 40; ++i) {
    const float hw = cap * l.weight;
    const float w = (text_units(text, l.tracking) + l.slant * kCapUnits) * cap / kCapUnits + 2 * (hw + m);
    const float h = cap + 2 * (hw + m);
    if (w <= static_cast<float>(box.w) && h <= static_cast<float>(box.h)) break;
    cap *= 0.97f;
  }
  // Words smaller than this cannot be read in the running show, where most layers are blurred
  // or shown on every other line.
  if (cap < kMinCapHeight)
    throw std::logic_error("\"" + std::string(text) + "\" fits its box only " + std::to_string(cap) +
                           " pixels tall; words need at least " + std::to_string(kMinCapHeight));
  const float hw = cap * l.weight;
  const float top = box.cy() - cap * 0.5f;
  Field f(box, hw + m + 2);
  f.strokes(text_centered(text, box.cx(), top, TextStyle{cap, l.tracking, l.slant}), hw);
  e.top = top - hw;
  e.bottom = top + cap + hw;
  e.bevel = std::max(1.0f, std::min(e.bevel, hw));
  shade(c, f, e);
}

void letters(Canvas& c, Rect box, std::initializer_list<std::string_view> lines, std::initializer_list<float> shares,
             const Lettering& l, const Emboss& e) {
  float total = 0;
  for (float s : shares) total += s;
  float y = static_cast<float>(box.y);
  auto share = shares.begin();
  for (std::string_view line : lines) {
    const float h = static_cast<float>(box.h) * *share++ / total;
    const int top = static_cast<int>(std::lround(y)), bottom = static_cast<int>(std::lround(y + h));
    const Rect band{box.x, top, box.w, bottom - top};
    Lettering ll = l;
    ll.cap = std::min(l.cap, h);
    letter(c, band, line, ll, e);
    y += h;
  }
}

void emblem(Canvas& c, Rect box, const Emboss& e, const std::function<void(Field&)>& build) {
  // The outermost pixels of the box stay untouched, so a copy of the box never cuts a shape.
  Field f({box.x + 1, box.y + 1, box.w - 2, box.h - 2}, outer_margin(e) + 2);
  build(f);
  shade(c, f, e);
}

Light dark() { return Light(static_cast<std::size_t>(kPixelCount), 0.0f); }
float& at(Light& l, int x, int y) { return l[static_cast<std::size_t>(y * kWidth + x)]; }

}  // namespace demo33::pictures::art
