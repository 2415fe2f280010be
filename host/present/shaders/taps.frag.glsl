// The sharp and smooth looks' taps, worked out once per output size exactly as app::Scaler does
// (Scaler::taps): output pixel o of `outputs` samples the picture enlarged by whole factors
// (`source` x `prescale` pixels) at its centre, between the source pixels on either side, the
// second weighed in 256ths. Row 0 holds the area's columns, row 1 its rows.
uniform ivec4 uTapSizes;  // the area's width and height, the whole factors along and down

layout(location = 0) out ivec4 tap;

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

void main() {
    ivec2 t = ivec2(gl_FragCoord.xy);
    tap = t.y == 0 ? ivec4(tapOf(min(t.x, uTapSizes.x - 1), uTapSizes.x, 320, uTapSizes.z), 0)
                   : ivec4(tapOf(min(t.x, uTapSizes.y - 1), uTapSizes.y, 400, uTapSizes.w), 0);
}
