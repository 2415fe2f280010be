// The sharp and smooth looks, exactly as app::Scaler draws them: the picture enlarged by whole
// factors (1 x 1 for smooth) and then scaled bilinearly to the 4:3 area, with the same integer
// taps (taps.frag.glsl) and the same rounding, so the bytes match the processor's.
uniform highp usampler2D uColours;  // 320 x 400, the pixels' 8-bit colours (colours.frag.glsl)
uniform highp isampler2D uTaps;     // the columns' and the rows' taps

layout(location = 0) out vec4 fragColor;

// One source line filtered along: each channel times 256. The arithmetic is Scaler's integer
// arithmetic in floats, exact as every value stays below 2^24.
vec3 alongLine(int line, ivec3 column) {
    vec3 a = vec3(texelFetch(uColours, ivec2(column.x, line), 0).rgb);
    vec3 b = vec3(texelFetch(uColours, ivec2(column.y, line), 0).rgb);
    float w = float(column.z);
    return a * (256.0 - w) + b * w;
}

void main() {
    ivec2 p = rectPixel();
    ivec3 column = texelFetch(uTaps, ivec2(p.x, 0), 0).xyz;
    ivec3 row = texelFetch(uTaps, ivec2(p.y, 1), 0).xyz;
    vec3 a = alongLine(row.x, column);
    vec3 rgb;
    if (row.z == 0) {
        rgb = floor((a + 128.0) / 256.0);
    } else {
        vec3 b = alongLine(row.y, column);
        float w = float(row.z);
        rgb = floor((a * (256.0 - w) + b * w + 32768.0) / 65536.0);
    }
    fragColor = vec4((rgb + 0.25) / 255.0, 1.0);
}
