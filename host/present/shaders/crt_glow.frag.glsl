// The crt look's glow, first pass: each 80 x 100 cell is the mean light of its 4 x 4 source
// pixels, times the glow's gain (CrtScaler::makeGlow).
uniform float uGlowGain;

layout(location = 0) out uvec4 cell;

void main() {
    ivec2 c = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sum += lightOf(c * 4 + ivec2(x, y));
    cell = floatsOut(sum * (uGlowGain / 16.0));
}
