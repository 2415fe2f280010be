// What the crt look's passes share: the light of a source pixel and the floats they hand each
// other. Between passes the light is kept as the bits of 32-bit floats in integer textures, which
// OpenGL ES 3.0 and WebGL 2 can draw into without any extension, so nothing is rounded on the way.

// The tube's light (0..1) of each 6-bit drive, tubeLight(dacTo8(d), tubeGamma), as the processor
// works it out.
uniform float uTube[64];

vec3 lightOf(ivec2 pixel) {
    ivec3 d = dac6(indexAt(pixel)) & 63;  // the DAC keeps 6 bits: never past the table
    return vec3(uTube[d.r], uTube[d.g], uTube[d.b]);
}

uvec4 floatsOut(vec3 v) { return uvec4(floatBitsToUint(v), 0u); }

vec3 floatsAt(highp usampler2D s, ivec2 texel) { return uintBitsToFloat(texelFetch(s, texel, 0).rgb); }
