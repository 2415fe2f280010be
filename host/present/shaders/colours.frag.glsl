// Each refresh's first pass: the 320 x 400 pixels' 8-bit colours, the DAC's as the processor makes
// them, into a normalised 8-bit texture that the last pass reads texel by texel (pixel) or
// filtered by the GPU (sharp, smooth).
layout(location = 0) out vec4 colour;

void main() { colour = bytesColour(dacTo8(dac6(indexAt(ivec2(gl_FragCoord.xy))))); }
