// The sharp and smooth looks, exactly as app::Scaler draws them: the picture enlarged by whole
// factors (uPrescale; 1 x 1 for smooth) and then scaled bilinearly to the 4:3 area, with the
// same integer taps (weights in 256ths) and the same rounding, so the bytes match the processor's.
uniform ivec2 uPrescale;

layout(location = 0) out vec4 fragColor;

// Output pixel o of `outputs` samples the enlarged picture (`source` x `prescale` pixels) at its
// centre: the source pixels on either side and the second's weight (Scaler::taps).
ivec3 tapOf(int o, int outputs, int source, int prescale) {
    int enlarged = source * prescale;
    int den = 2 * outputs;
    int num = (2 * o + 1) * enlarged - outputs;
    int i0 = 0;
    int weight = 0;
    if (num > 0) {
        i0 = num / den;
        weight = ((num - i0 * den) * 256 + den / 2) / den;
    }
    if (weight == 256) {
        i0 += 1;
        weight = 0;
    }
    i0 = min(i0, enlarged - 1);
    int i1 = min(i0 + 1, enlarged - 1);
    int first = i0 / prescale;
    int second = i1 / prescale;
    return ivec3(first, second, first == second ? 0 : weight);
}

// One source line filtered along: each channel times 256.
ivec3 alongLine(int line, ivec3 column) {
    ivec3 a = dacTo8(dac6(indexAt(ivec2(column.x, line))));
    ivec3 b = dacTo8(dac6(indexAt(ivec2(column.y, line))));
    return a * (256 - column.z) + b * column.z;
}

void main() {
    ivec2 p = rectPixel();
    ivec3 column = tapOf(p.x, uRect.z, 320, uPrescale.x);
    ivec3 row = tapOf(p.y, uRect.w, 400, uPrescale.y);
    ivec3 a = alongLine(row.x, column);
    ivec3 rgb;
    if (row.z == 0) {
        rgb = (a + 128) >> 8;
    } else {
        ivec3 b = alongLine(row.y, column);
        rgb = (a * (256 - row.z) + b * row.z + 32768) >> 16;
    }
    fragColor = bytesColour(rgb);
}
