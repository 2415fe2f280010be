// The crt look's last pass, per output pixel of the 4:3 area (CrtScaler::beamRow): the beams of
// the three nearest source lines, the phosphor mask, the glow, the clip at full light and the
// sRGB encoding, with the processor's numbers (CrtUniforms) and the same order of operations.
uniform highp usampler2D uAlong;  // area width x 400: the lines along the columns (crt_along)
uniform highp usampler2D uGlow;   // 80 x 100: the blurred glow, times its gain (crt_blur)
uniform float uRowsPerLine;
uniform float uBeamDark;
uniform float uBeamBright;
uniform float uThinNorm;
uniform float uWideNorm;
uniform float uMaskPeriod;  // output pixels a triad (1 when there is no mask)
uniform float uMaskDark;    // what the other stripes pass (1: no mask)
uniform float uPictureGain;
uniform int uMaskCell;      // the shadow mask's rows per stagger; 0: the aperture grille's stripes

layout(location = 0) out vec4 fragColor;

const float kPi = 3.14159265358979;

// A beam's unit-area Gaussian profile at distance d (line pitches) from its line's centre.
float beam(float d, float sigma, float norm) {
    return norm * exp(-d * d / (2.0 * sigma * sigma)) / (sigma * sqrt(2.0 * kPi));
}

// How much of the pixel spanning [t0, t0 + 1 / uMaskPeriod) triads the phosphor stripe c (the c-th
// third of each triad) covers, as a fraction of the pixel.
float stripeCover(float t0, float t1, int c) {
    float w0 = floor(t0);
    float w1 = floor(t1);
    float third = float(c) / 3.0;
    float covered = (w1 - w0) / 3.0 + clamp(t1 - w1 - third, 0.0, 1.0 / 3.0) - clamp(t0 - w0 - third, 0.0, 1.0 / 3.0);
    return covered * uMaskPeriod;
}

// sRGB's encoding of linear light v (0..1) as the processor computes it (srgbEncodeFast in
// crt.cpp): log2 and exp2 as cubic fits worked on the float's bits, the straight part near black.
float srgbEncodeFast(float v) {
    int bits = floatBitsToInt(v);
    float exponent = float((bits >> 23) - 127);
    float t = intBitsToFloat((bits & 0x7FFFFF) | 0x3F800000) - 1.0;
    float log2v = exponent + (((0.152700285 * t - 0.568704053) * t + 1.41565319) * t + 0.000825462823);
    float p = log2v * (1.0 / 2.4);
    int whole = int(p);
    float f = p - float(whole);
    float exp2f = ((0.0394836285 * f + 0.230797463) * f + 0.691306427) * f + 0.999942736;
    float power = intBitsToFloat(floatBitsToInt(exp2f) + whole * (1 << 23));
    float toe = 12.92 * v;
    float curve = 1.055 * power - 0.055;
    return toe + (v > 0.0031308 ? 1.0 : 0.0) * (curve - toe);
}

void main() {
    ivec2 p = rectPixel();

    // Across the lines: the three nearest, each a beam whose width grows with its light.
    float v = (float(p.y) + 0.5) / uRowsPerLine;
    int k = clamp(int(floor(v)), 0, 399);
    vec3 beamLight = vec3(0.0);
    for (int j = 0; j < 3; ++j) {
        int line = k - 1 + j;
        if (line < 0 || line > 399) continue;  // off the picture: no beam
        float d = v - (float(line) + 0.5);
        float thin = beam(d, uBeamDark, uThinNorm);
        float widen = beam(d, uBeamBright, uWideNorm) - thin;
        vec3 l = floatsAt(uAlong, ivec2(p.x, line));
        beamLight += thin * l;
        beamLight += widen * (l * sqrt(l));
    }

    // The glow, bilinear between its cells.
    float cy = (float(p.y) + 0.5) * 100.0 / float(uRect.w) - 0.5;
    float top = floor(cy);
    int g0 = clamp(int(top), 0, 99);
    int g1 = clamp(int(top) + 1, 0, 99);
    float gw = g0 == g1 ? 0.0 : cy - top;
    float cx = (float(p.x) + 0.5) * 80.0 / float(uRect.z) - 0.5;
    float left = floor(cx);
    int c0 = clamp(int(left), 0, 79);
    int c1 = clamp(int(left) + 1, 0, 79);
    float cw = c0 == c1 ? 0.0 : cx - left;
    vec3 a0 = floatsAt(uGlow, ivec2(c0, g0));
    vec3 b0 = floatsAt(uGlow, ivec2(c1, g0));
    vec3 a1 = floatsAt(uGlow, ivec2(c0, g1));
    vec3 b1 = floatsAt(uGlow, ivec2(c1, g1));
    vec3 r0 = a0 + cw * (b0 - a0);
    vec3 r1 = a1 + cw * (b1 - a1);
    vec3 glow = r0 + gw * (r1 - r0);

    // The mask (the shadow mask's every other cell of rows shifted by half a triad), the gain,
    // the clip and the encoding.
    int maskRow = uMaskCell > 0 ? (p.y / uMaskCell) & 1 : 0;
    float shift = maskRow == 1 ? uMaskPeriod / 2.0 : 0.0;
    float t0 = (float(p.x) + shift) / uMaskPeriod;
    float t1 = (float(p.x) + 1.0 + shift) / uMaskPeriod;
    ivec3 rgb;
    for (int c = 0; c < 3; ++c) {
        float cover = uMaskDark < 1.0 ? stripeCover(t0, t1, c) : 1.0;
        float mask = uPictureGain * (uMaskDark + (1.0 - uMaskDark) * cover);
        float value = clamp(beamLight[c] * mask + glow[c], 0.0, 1.0);
        rgb[c] = int(srgbEncodeFast(value) * 255.0 + 0.5);
    }
    fragColor = bytesColour(rgb);
}
