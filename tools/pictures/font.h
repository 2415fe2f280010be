// A stroke font of our own: capitals, digits and a few signs drawn as centre lines on a grid six
// units tall, so lettering can be set at any size and given any stroke weight, outline or glow
// through a distance field. Lower-case letters are set as capitals.
#pragma once

#include <string_view>
#include <vector>

#include "tools/pictures/canvas.h"

namespace demo33::pictures {

constexpr float kCapUnits = 6.0f;  // cap height in font units

struct TextStyle {
  float cap_height = 12;  // pixels
  float tracking = 1.7f;  // extra units between letters
  float slant = 0;        // units of lean to the right per unit of height
};

// Width of a line of text in font units.
float text_units(std::string_view text, float tracking);

// Centre lines of a line of text whose cap top-left corner is at `origin`.
std::vector<Segment> text_strokes(std::string_view text, Vec2 origin, const TextStyle& style);

// The same, centred horizontally on `cx` with the cap top at `top`.
std::vector<Segment> text_centered(std::string_view text, float cx, float top, const TextStyle& style);

// Largest cap height at which `text` fits `width` pixels (stroke half width `hw` included).
float fit_cap_height(std::string_view text, float width, float tracking, float hw);

}  // namespace demo33::pictures
