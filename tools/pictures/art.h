// The 22 pictures of the archive, each drawn for the role its scene gives it. The rectangles
// below are the ones the scenes copy out of the pictures; the art is placed inside them.
#pragma once

#include <functional>
#include <string_view>

#include "tools/pictures/archive.h"
#include "tools/pictures/shade.h"

namespace demo33::pictures::art {

Picture glow_blob();                 // 0
Picture alku_text();                 // 1
Picture alku_palette_card();         // 2
Picture dot_cloud();                 // 3
Picture vertoki_cutouts();           // 4
Picture sunrise();                   // 5
Picture map_swirl();                 // 6
Picture killi_texture();             // 7
Picture killi_stamps();              // 8
Picture medallion();                 // 9
Picture arkipaiva_mask();            // 10
Picture map_words();                 // 11
Picture sorkki_palette_card();       // 12
Picture sorkki_panels();             // 13
Picture vertoki_finale();            // 14
Picture trangi_stamps();             // 15
Picture map_rows();                  // 16
Picture map_columns();               // 17
Picture kellik_arkipaiva_cutouts();  // 18
Picture map_ridges();                // 19
Picture tyravyo_first();             // 20
Picture tyravyo_second();            // 21

// --- kit shared by the picture sources ---

// The transparent colour of every cut-out copy.
constexpr std::uint8_t kClear = 1;

struct Lettering {
  float cap = 20;        // largest cap height; shrunk to fit the box
  float weight = 0.09f;  // stroke half width as a share of the cap height
  float slant = 0;
  float tracking = 1.7f;
};

// Cap height, in pixels, below which lettering is refused: the words must read in the show.
constexpr float kMinCapHeight = 16.0f;

// Sets one line of text centred in `box` and shades it; throws std::logic_error when the text
// fits the box only below kMinCapHeight.
void letter(Canvas& c, Rect box, std::string_view text, const Lettering& l, Emboss e);
// Sets several lines, each in its own band of `box` (band heights in proportion to `shares`).
void letters(Canvas& c, Rect box, std::initializer_list<std::string_view> lines, std::initializer_list<float> shares,
             const Lettering& l, const Emboss& e);
// Builds shapes in a field over `box` and shades them.
void emblem(Canvas& c, Rect box, const Emboss& e, const std::function<void(Field&)>& build);

// Float light buffer of 320 x 200, for pictures built from light.
using Light = std::vector<float>;
Light dark();
float& at(Light& l, int x, int y);

}  // namespace demo33::pictures::art
