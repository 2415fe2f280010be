// Turns distance fields into colour indices: lettering and emblems with bevelled faces, a dark
// rim and an optional halo, each drawn from a brightness ramp of the picture's palette.
#pragma once

#include "tools/pictures/canvas.h"

namespace demo33::pictures {

enum class Look {
  Chrome,  // faces bright at the top, a dark horizon across the middle, brighter again below
  Tube,    // faces brightest along the centre line, like a lit glass tube
  Plate,   // faces lit evenly, a little brighter toward the top
};

struct Emboss {
  int body_lo = 0, body_hi = 255;  // ramp of the faces, dark to bright
  Look look = Look::Chrome;
  float bevel = 2.0f;               // pixels over which a face brightens away from its edge
  float top = 0, bottom = kHeight;  // rows of the chrome band
  int rim = -1;                     // index of the rim around the shapes (-1: none)
  float rim_width = 1.2f;
  int halo_lo = -1, halo_hi = -1;  // ramp of a halo beyond the rim (-1: none)
  float halo_radius = 0;
};

// Paints the pixels of the field's area that lie in a shape, its rim or its halo; leaves the
// others alone.
void shade(Canvas& canvas, const Field& field, const Emboss& e);

// Adds a soft halo of brightness around the shapes into a float light buffer (320 x 200).
void add_glow(std::vector<float>& light, const Field& field, float radius, float strength);

}  // namespace demo33::pictures
