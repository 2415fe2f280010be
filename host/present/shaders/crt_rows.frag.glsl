// The crt look's numbers that depend on the output row or column alone, worked out once per
// output size for crt.frag.glsl, in the processor's arithmetic (CrtScaler's constructor).
// Rows (uAxis 0), texel (y, 0): the three nearest lines' thin beam weights and the glow's weight
// down; (y, 1): the wide beams' weights less the thin ones' and, packed, the middle line, the two
// glow rows and the mask row. Columns (uAxis 1), texel (x, 0) and (x, 1): the mask's factor for
// each phosphor in mask rows 0 and 1, the glow's weight along and, packed, its two columns.
uniform int uAxis;
uniform float uRowsPerLine;
uniform float uBeamDark;
uniform float uBeamBright;
uniform float uThinNorm;
uniform float uWideNorm;
uniform float uMaskPeriod;  // output pixels a triad (1 when there is no mask)
uniform float uMaskDark;    // what the other stripes pass (1: no mask)
uniform float uPictureGain;
uniform int uMaskCell;      // the shadow mask's rows per stagger; 0: the aperture grille's stripes
uniform ivec2 uAreaSize;

layout(location = 0) out uvec4 numbers;

const float kPi = 3.14159265358979;

// A beam's unit-area Gaussian profile at distance d (line pitches) from its line's centre.
float beam(float d, float sigma, float norm) {
    return norm * exp(-d * d / (2.0 * sigma * sigma)) / (sigma * sqrt(2.0 * kPi));
}

// How much of the pixel spanning [t0, t1) triads the phosphor stripe c (the c-th third of each
// triad) covers, as a fraction of the pixel (t1 - t0 is 1 / uMaskPeriod).
float stripeCover(float t0, float t1, int c) {
    float w0 = floor(t0);
    float w1 = floor(t1);
    float third = float(c) / 3.0;
    float covered = (w1 - w0) / 3.0 + clamp(t1 - w1 - third, 0.0, 1.0 / 3.0) - clamp(t0 - w0 - third, 0.0, 1.0 / 3.0);
    return covered * uMaskPeriod;
}

// The two cells of `cells` around output position o of `outputs` and the second's weight.
vec3 glowTaps(int o, int outputs, int cells) {
    float pos = (float(o) + 0.5) * float(cells) / float(outputs) - 0.5;
    float low = floor(pos);
    int c0 = clamp(int(low), 0, cells - 1);
    int c1 = clamp(int(low) + 1, 0, cells - 1);
    return vec3(float(c0), float(c1), c0 == c1 ? 0.0 : pos - low);
}

void main() {
    ivec2 t = ivec2(gl_FragCoord.xy);
    if (uAxis == 0) {
        int y = min(t.x, uAreaSize.y - 1);
        float v = (float(y) + 0.5) / uRowsPerLine;
        int k = clamp(int(floor(v)), 0, 399);
        vec3 thin = vec3(0.0);
        vec3 widen = vec3(0.0);
        for (int j = 0; j < 3; ++j) {
            int line = k - 1 + j;
            if (line < 0 || line > 399) continue;  // off the picture: no beam
            float d = v - (float(line) + 0.5);
            thin[j] = beam(d, uBeamDark, uThinNorm);
            widen[j] = beam(d, uBeamBright, uWideNorm) - thin[j];
        }
        vec3 g = glowTaps(y, uAreaSize.y, 100);
        int maskRow = uMaskCell > 0 ? (y / uMaskCell) & 1 : 0;
        uint lines = uint(k) | (uint(g.x) << 9) | (uint(g.y) << 16) | (uint(maskRow) << 23);
        numbers = t.y == 0 ? uvec4(floatBitsToUint(thin), floatBitsToUint(g.z)) : uvec4(floatBitsToUint(widen), lines);
    } else {
        int x = min(t.x, uAreaSize.x - 1);
        float shift = t.y == 1 ? uMaskPeriod / 2.0 : 0.0;
        float t0 = (float(x) + shift) / uMaskPeriod;
        float t1 = (float(x) + 1.0 + shift) / uMaskPeriod;
        vec3 mask;
        for (int c = 0; c < 3; ++c) {
            float cover = uMaskDark < 1.0 ? stripeCover(t0, t1, c) : 1.0;
            mask[c] = uPictureGain * (uMaskDark + (1.0 - uMaskDark) * cover);
        }
        vec3 g = glowTaps(x, uAreaSize.x, 80);
        numbers = t.y == 0 ? uvec4(floatBitsToUint(mask), floatBitsToUint(g.z))
                           : uvec4(floatBitsToUint(mask), uint(g.x) | (uint(g.y) << 8));
    }
}
