#pragma once
// The crt look: the 320 x 400 picture as a 70 Hz VGA monitor drew it. The mode has 400 visible
// lines (not 200 lines doubled), so the lines are close together: fine dark gaps on dark areas,
// beams that nearly touch on bright ones. Everything is worked out in linear light, per output
// pixel, from the source picture and one small blurred copy of it, so a fragment shader can do
// the same with the same numbers (CrtUniforms). The DAC's colours become light through the
// tube's curve (tubeLight), and the result is encoded as sRGB at the end:
//
//   1. Along the line: the light of output column x is the two nearest source pixels blended in
//      linear light, the weight of the right one rising as a smoothstep over `edgeWidth` source
//      pixels around their common edge (a box pixel seen through a soft beam; 0 is nearest).
//   2. Across the lines: each source line is a beam centred on the line whose profile blends a
//      thin Gaussian (sigma `beamDark` line pitches) and a wide one (`beamBright`) by the line's
//      brightness there (the square root of its linear light, per channel). Both profiles have
//      unit area, so a flat field keeps its mean light at every brightness; the three lines
//      nearest the row are summed.
//   3. The phosphor mask, per output column: vertical R, G, B stripes (or staggered triads for
//      the shadow mask), `maskTriadsPerPixel` triads to a source pixel; the other stripes pass
//      `maskDark`. Below 3 output pixels per triad the mask fades out, gone at 2.
//   4. Glow: an 80 x 100 linear copy (4 x 4 source pixels each), blurred by a Gaussian of
//      `glowSigma` line pitches, upsampled bilinearly, and mixed in at `glowWeight`; the
//      picture itself is weighed by 1 - glowWeight, so the glow moves light without adding any.
//   5. Brightness: divided by the mask's mean and multiplied by `brightness`, clipped at full
//      light, then encoded as sRGB (computed, within 0.06 of a level of the exact curve).
//
// The brightness that results, measured as the mean linear luminance of the 4:3 area against
// the sharp look of the same picture: within 10 % on frames of the show and on grey fields of
// every level (tests/present/present_test.cpp). Greys keep theirs within 1 %, full white loses
// up to 8 % where the mask's bright stripes clip; frames of the show come out 1 to 8 % brighter,
// as the sharp look's smooth step blends in gamma space, which darkens fine detail.
//
// With fewer than `minRowsPerLine` output rows to a source line the beam cannot be drawn: the
// caller draws the sharp look instead (Presenter does, and says why once).
#include <array>
#include <cstdint>
#include <vector>

#include "host/scaler.h"

namespace app::present {

// The light (0..1) of a DAC component `drive` (8 bits, dacTo8): the sRGB curve, whose power
// part has the exponent `gamma` (2.4: sRGB itself). At 2.4 a flat field comes out as the sharp
// look shows it; a larger exponent darkens the middle tones as a tube turned down would.
float tubeLight(std::uint8_t drive, float gamma);

enum class MaskKind : std::uint8_t { None, ApertureGrille, ShadowMask };

// Every setting of the look, in the units a shader takes as uniforms.
struct CrtParams {
    float tubeGamma = 2.4f;    // the DAC's drive d (0..1) gives light d^tubeGamma
    float edgeWidth = 0.8f;    // along the line: the width of a pixel edge, source pixels (0..1)
    float beamDark = 0.30f;    // across: the beam's sigma for a dark line, line pitches
    float beamBright = 0.50f;  // and for a line at full drive
    MaskKind mask = MaskKind::ApertureGrille;
    float maskDark = 0.7f;            // the light the other phosphors' stripes let through (1: no mask)
    float maskTriadsPerPixel = 2.0f;  // 2: one triad for each dot of the 640-dot line
    float glowSigma = 6.0f;           // the glow's blur, line pitches
    float glowWeight = 0.10f;         // the share of the light the glow moves around
    float brightness = 1.0f;          // the overall gain (after the mask's loss is made up)
    float minRowsPerLine = 2.5f;      // below this many output rows to a line: the sharp look
};

// What the per-pixel computation needs beyond CrtParams, worked out once per output size: the
// shader's uniforms.
struct CrtUniforms {
    Rect area;              // the 4:3 area in the output
    float rowsPerLine = 0;  // area.height / 400
    float maskPeriod = 0;   // output pixels per triad
    float maskDark = 1;     // maskDark after the fade below 3 pixels a triad (1: no mask)
    float pictureGain = 1;  // brightness * (1 - glowWeight) / the mask's mean
    float glowGain = 0;     // brightness * glowWeight
    float thinNorm = 1;     // 1 / the share of the thin beam's area the three lines cover
    float wideNorm = 1;     // the same for the wide beam
    bool drawable = false;  // rowsPerLine >= minRowsPerLine
};
CrtUniforms crtUniforms(const CrtParams& params, int width, int height);

// The glow's blur over its cells: normalised Gaussian kernels (three sigmas each side, at least
// one cell), along the rows (a cell is four source pixels, each 5/3 of a line pitch wide) and down
// the columns (four lines a cell).
struct GlowKernels {
    std::vector<float> alongRows, downColumns;
};
GlowKernels glowKernels(const CrtParams& params);

class CrtScaler {
public:
    static constexpr int kSourceWidth = Scaler::kSourceWidth;
    static constexpr int kSourceHeight = Scaler::kSourceHeight;
    static constexpr int kGlowWidth = kSourceWidth / 4;
    static constexpr int kGlowHeight = kSourceHeight / 4;

    // `width` x `height` must be drawable (crtUniforms(...).drawable).
    CrtScaler(int width, int height, const CrtParams& params = {});

    const CrtUniforms& uniforms() const { return u_; }

    // As Scaler::scale: width x height pixels of red, green, blue bytes, line 0 first.
    void scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb);

private:
    struct Tap {
        int first = 0;  // element index (3 * pixel) of the left source pixel or glow cell
        int second = 0;
        float weight = 0;  // of the second
    };
    struct RowTaps {
        std::array<int, 3> line{};     // the lines above, at and below the row (clamped)
        std::array<float, 3> thin{};   // the thin profile's weight of each (0 off the picture)
        std::array<float, 3> widen{};  // the wide profile's weight less the thin one's
        int glowFirst = 0, glowSecond = 0;
        float glowWeight = 0;
        int maskRow = 0;  // which of the two mask rows (shadow mask)
    };

    void makeLinearPalette(const std::array<std::uint8_t, 768>& dac);
    void makeGlow(const std::uint8_t* indices);
    // Source line `line` along the output columns: its light and light x brightness.
    const float* lineLight(const std::uint8_t* indices, int line);
    const float* glowRow(int cell);
    static void beamRow(const RowTaps& r, const float* l0, const float* l1, const float* l2, int stride,
                        const float* g0, const float* g1, const float* m, int n, std::uint8_t* out);

    CrtParams params_;
    CrtUniforms u_;
    int width_, height_;
    int span_ = 0;    // area.width * 3, the floats of a row
    int padded_ = 0;  // span_ rounded up to the vector blocks
    std::vector<Tap> columns_, glowColumns_;
    std::vector<std::int32_t> elementFirst_;  // columns_ per element (column x 3 + component)
    std::vector<float> elementWeight_;
    std::vector<RowTaps> rows_;
    std::array<std::vector<float>, 2> mask_;  // per element: the mask times pictureGain

    std::array<float, 768> linear_{};  // the palette in linear light
    std::vector<float> sourceLine_;    // one source line in linear light (plus one pixel)
    std::vector<float> glow_;          // kGlowWidth x kGlowHeight x 3, blurred, times glowGain
    std::vector<float> glowScratch_;
    std::vector<float> glowKernelX_, glowKernelY_;
    // Source lines along the output columns, a ring of four: light, then light x brightness.
    std::array<std::vector<float>, 4> lines_;
    std::array<int, 4> lineOf_{-1, -1, -1, -1};
    std::array<std::vector<float>, 2> glowRows_;  // glow cell rows along the output columns
    std::array<int, 2> glowRowOf_{-1, -1};
};

}  // namespace app::present
