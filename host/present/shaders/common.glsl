// What every fragment shader of the picture shares: the refresh as it was uploaded (the 320 x 400
// colour indices and the 256 DAC entries of three 6-bit components, both as integer textures, so
// nothing is filtered or rounded on the way), the DAC's 8-bit colours as the processor makes them,
// and where the fragment lies in the output.
uniform highp usampler2D uIndices;  // 320 x 400, line 0 in texel row 0
uniform highp usampler2D uDac;      // 256 x 1

// The output's height, and the rectangle drawn (x, y from the top, width, height): the viewport.
uniform int uOutputHeight;
uniform ivec4 uRect;

int indexAt(ivec2 pixel) { return int(texelFetch(uIndices, pixel, 0).r); }

// The stored 6-bit components of a colour.
ivec3 dac6(int index) { return ivec3(texelFetch(uDac, ivec2(index, 0), 0).rgb); }

// An 8-bit channel from a 6-bit component: the top bits repeated into the low ones (dacTo8).
ivec3 dacTo8(ivec3 v) { return ((v << 2) | (v >> 4)) & 255; }

// This fragment's pixel in the drawn rectangle, row 0 at the top (GL counts rows from the bottom).
ivec2 rectPixel() {
    ivec2 f = ivec2(gl_FragCoord.xy);
    return ivec2(f.x - uRect.x, uOutputHeight - 1 - f.y - uRect.y);
}

// Bytes written as they are: k / 255 lands on k whether the conversion to 8 bits rounds or
// truncates (a quarter above k, never near the midpoint).
vec4 bytesColour(ivec3 rgb) { return vec4((vec3(rgb) + 0.25) / 255.0, 1.0); }
