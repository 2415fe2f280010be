// The sharp and smooth looks, exactly as app::Scaler draws them: the picture enlarged by whole
// factors (1 x 1 for smooth) and then scaled bilinearly to the 4:3 area, with the same integer
// taps (taps.frag.glsl) and the same rounding, so the bytes match the processor's.
uniform highp usampler2D uColours;  // 320 x 400, the pixels' 8-bit colours (colours.frag.glsl)
uniform highp isampler2D uTaps;     // the columns' and the rows' taps

layout(location = 0) out vec4 fragColor;

// One source line filtered along: each channel times 256.
ivec3 alongLine(int line, ivec3 column) {
    ivec3 a = ivec3(texelFetch(uColours, ivec2(column.x, line), 0).rgb);
    ivec3 b = ivec3(texelFetch(uColours, ivec2(column.y, line), 0).rgb);
    return a * (256 - column.z) + b * column.z;
}

void main() {
    ivec2 p = rectPixel();
    ivec3 column = texelFetch(uTaps, ivec2(p.x, 0), 0).xyz;
    ivec3 row = texelFetch(uTaps, ivec2(p.y, 1), 0).xyz;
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
