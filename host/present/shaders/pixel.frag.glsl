// The pixel look: every source pixel a block of uFactors output pixels (the rectangle drawn is the
// block picture, centred in the 4:3 area by the caller). The block is found in floats, whose
// error is far below the half pixel a block's edge is away from any pixel's centre.
uniform highp usampler2D uColours;  // 320 x 400, the pixels' 8-bit colours (colours.frag.glsl)
uniform ivec2 uFactors;

layout(location = 0) out vec4 fragColor;

void main() {
    ivec2 source = ivec2(floor((vec2(rectPixel()) + 0.5) / vec2(uFactors)));
    fragColor = bytesColour(ivec3(texelFetch(uColours, source, 0).rgb));
}
