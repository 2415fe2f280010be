// The pixel look: every source pixel a block of uFactors output pixels (the rectangle drawn is the
// block picture, centred in the 4:3 area by the caller).
uniform ivec2 uFactors;

layout(location = 0) out vec4 fragColor;

void main() { fragColor = bytesColour(dacTo8(dac6(indexAt(rectPixel() / uFactors)))); }
