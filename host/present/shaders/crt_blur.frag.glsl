// The crt look's glow, blurred along one direction by a normalised Gaussian kernel, zeros beyond
// the ends (the processor's blur): once along the rows, then down the columns.
uniform highp usampler2D uSource;
uniform ivec2 uStep;   // (1, 0) along the rows, (0, 1) down the columns
uniform int uLength;   // cells in that direction
uniform int uRadius;   // the kernel has 2 * uRadius + 1 taps
uniform float uKernel[65];

layout(location = 0) out uvec4 cell;

void main() {
    ivec2 c = ivec2(gl_FragCoord.xy);
    int i = c.x * uStep.x + c.y * uStep.y;
    vec3 acc = vec3(0.0);
    for (int j = max(0, i - uRadius); j <= min(uLength - 1, i + uRadius); ++j)
        acc += uKernel[j - i + uRadius] * floatsAt(uSource, c + (j - i) * uStep);
    cell = floatsOut(acc);
}
