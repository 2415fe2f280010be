// The crt look's first pass: each source line along the 4:3 area's columns, in linear light
// (CrtScaler::lineLight). Texel (x, line) blends the two source pixels nearest column x's centre,
// the right one's weight rising as a smoothstep over uEdge source pixels around their common edge.
uniform float uEdge;  // CrtParams::edgeWidth, clamped to 0..1
uniform int uAreaWidth;

layout(location = 0) out uvec4 light;

float smoothEdge(float edge0, float edge1, float x) {
    float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float pos = (float(texel.x) + 0.5) * 320.0 / float(uAreaWidth) - 0.5;
    float left = floor(pos);
    float within = pos - left;
    int first = clamp(int(left), 0, 319);
    int second = clamp(int(left) + 1, 0, 319);
    float weight = uEdge > 0.0 ? smoothEdge(-0.5 * uEdge, 0.5 * uEdge, within - 0.5) : (within >= 0.5 ? 1.0 : 0.0);
    if (first == second) weight = 0.0;
    vec3 a = lightOf(ivec2(first, texel.y));
    vec3 b = lightOf(ivec2(second, texel.y));
    light = floatsOut(a + weight * (b - a));
}
