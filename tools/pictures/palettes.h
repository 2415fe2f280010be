// The palettes of the archive and the colour ranges the pictures are drawn in. Each scene sees
// its pictures through one palette; the ranges below say which entries carry what, so that art
// and palette agree.
#pragma once

#include "tools/pictures/canvas.h"

namespace demo33::pictures {

// alku: the spiral's glow (0..128, the stamp saturates at 128) and the text, which the blur
// carries down through the same ramp.
namespace alku {
constexpr int kGlowTop = 128;
constexpr int kTextLo = 150, kTextHi = 255;
}  // namespace alku

// vertoki: dot layer 0..65 (entries 63..100 are set white by the scene), cut-out art in
// 151..223 (still lit while 0..150 fade out), the noise of bank 2 in 224..239, the cut-outs'
// shadow in 240..255.
namespace vertoki {
constexpr int kDotTop = 62;
constexpr int kDarkLo = 121, kDarkHi = 150;
constexpr int kArtLo = 151, kArtHi = 223;
constexpr int kNoiseLo = 224, kNoiseHi = 239;
constexpr int kHaloLo = 240, kHaloHi = 255;
constexpr int kRim = 152;
}  // namespace vertoki

// killi: one brightness ramp 0..239 (the scene puts a grey ramp on 240..255); the texture is
// brightened by 10 before use, so it is drawn in 0..229.
namespace killi {
constexpr int kRampTop = 239;
constexpr int kTextureTop = 229;
}  // namespace killi

// trangi: the trails run up 0..217; 218..223 are the gold that survives the closing fade and
// lights kurttu; 224..230 are the dim noise; 240..255 a grey ramp, as kurttu sets it.
namespace trangi {
constexpr int kRampTop = 217;
constexpr int kGoldLo = 218, kGoldHi = 223;
constexpr int kNoiseLo = 224, kNoiseHi = 230;
constexpr int kGreyLo = 240, kGreyHi = 255;
}  // namespace trangi

// arkipaiva: the glow ramp 1..223 of picture 10 (the scene brightens it), the grey ramp
// 224..239 in which the cut-outs of picture 18 are drawn; mask shapes are 0..20.
namespace arkipaiva {
constexpr int kGlowTop = 223;
constexpr int kGreyLo = 224, kGreyHi = 239;
constexpr int kMaskTop = 20;
}  // namespace arkipaiva

// tyravyo: brightness ramp 0..239, the scene's grey ramp on 240..255 (noise 240..244).
namespace tyravyo {
constexpr int kRampTop = 239;
constexpr int kGreyLo = 240, kGreyHi = 255;
}  // namespace tyravyo

// sorkki: light field 7..189, rays 190..218; the scene shows entry n with the colour of entry
// n - 1 darkened by 15.
namespace sorkki {
constexpr int kFieldTop = 189;
constexpr int kRayLo = 190, kRayHi = 218;
}  // namespace sorkki

Palette palette_alku();        // picture 2 (and the view of 0, 1)
Palette palette_vertoki();     // what vertoki fades to: pictures 3, 4 and 14 are seen so
Palette palette_sunrise();     // picture 5
Palette record_killi();        // palette record 11
Palette record_trangi();       // palette record 22
Palette record_tyravyo();      // palette record 7
Palette palette_arkipaiva();   // picture 10 as stored
Palette palette_sorkki();      // picture 12 as stored
Palette palette_maps();        // the maps' own palette: only for looking at them
Palette palette_spare(int m);  // palette records the show does not read

// The palettes the scenes derive from the stored ones.
Palette view_killi();                           // record 11 with the grey ramp on 240..255
Palette view_kurttu();                          // black but for 218..224 and a grey ramp on 240..255
Palette view_arkipaiva(const Palette& stored);  // brightened, grey ramp 224..239, 240 white
Palette view_tyravyo();                         // record 7 with the grey ramp on 240..255
Palette view_sorkki(const Palette& stored);     // shifted by one entry and darkened by 15

}  // namespace demo33::pictures
