// Each refresh's first pass: the 320 x 400 pixels' 8-bit colours, the DAC's as the processor makes
// them, for the looks that read each source pixel several times.
layout(location = 0) out uvec4 colour;

void main() { colour = uvec4(dacTo8(dac6(indexAt(ivec2(gl_FragCoord.xy)))), 255); }
