// The crt look's last pass, per output pixel of the 4:3 area (CrtScaler::beamRow): the beams of
// the three nearest source lines, the phosphor mask, the glow, the clip at full light and the
// sRGB encoding, with the processor's numbers (CrtUniforms) and the same order of operations.
uniform highp usampler2D uAlong;    // area width x 400: the lines along the columns (crt_along)
uniform highp usampler2D uGlow;     // 80 x 100: the blurred glow, times its gain (crt_blur)
uniform highp usampler2D uRows;     // area height x 2: each row's numbers (crt_rows)
uniform highp usampler2D uColumns;  // area width x 2: each column's (crt_rows)

layout(location = 0) out vec4 fragColor;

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
    uvec4 row0 = texelFetch(uRows, ivec2(p.y, 0), 0);
    uvec4 row1 = texelFetch(uRows, ivec2(p.y, 1), 0);
    uvec4 column0 = texelFetch(uColumns, ivec2(p.x, 0), 0);
    vec3 thin = uintBitsToFloat(row0.xyz);
    vec3 widen = uintBitsToFloat(row1.xyz);
    int k = int(row1.w & 511u);

    // Across the lines: the three nearest, each a beam whose width grows with its light.
    vec3 beamLight = vec3(0.0);
    for (int j = 0; j < 3; ++j) {
        int line = k - 1 + j;
        if (line < 0 || line > 399) continue;  // off the picture: no beam
        vec3 l = floatsAt(uAlong, ivec2(p.x, line));
        beamLight += thin[j] * l;
        beamLight += widen[j] * (l * sqrt(l));
    }

    // The glow, bilinear between its cells.
    int g0 = int((row1.w >> 9) & 127u);
    int g1 = int((row1.w >> 16) & 127u);
    float gw = uintBitsToFloat(row0.w);
    uint columns = texelFetch(uColumns, ivec2(p.x, 1), 0).w;
    int c0 = int(columns & 255u);
    int c1 = int(columns >> 8);
    float cw = uintBitsToFloat(column0.w);
    vec3 a0 = floatsAt(uGlow, ivec2(c0, g0));
    vec3 b0 = floatsAt(uGlow, ivec2(c1, g0));
    vec3 a1 = floatsAt(uGlow, ivec2(c0, g1));
    vec3 b1 = floatsAt(uGlow, ivec2(c1, g1));
    vec3 r0 = a0 + cw * (b0 - a0);
    vec3 r1 = a1 + cw * (b1 - a1);
    vec3 glow = r0 + gw * (r1 - r0);

    // The mask of the row's stagger with the gain, the clip and the encoding.
    int maskRow = int((row1.w >> 23) & 1u);
    vec3 mask = uintBitsToFloat(texelFetch(uColumns, ivec2(p.x, maskRow), 0).xyz);
    ivec3 rgb;
    for (int c = 0; c < 3; ++c) {
        float value = clamp(beamLight[c] * mask[c] + glow[c], 0.0, 1.0);
        rgb[c] = int(srgbEncodeFast(value) * 255.0 + 0.5);
    }
    fragColor = bytesColour(rgb);
}
