// The sharp and smooth looks as app::Scaler draws them: the picture enlarged by whole factors
// (1 x 1 for smooth) and then scaled bilinearly to the 4:3 area. The enlarged picture is never
// made: output pixel o samples it at its centre, between the enlarged pixels on either side, and
// when those two are copies of one source pixel the sample is that pixel; otherwise it lies
// between two neighbouring source pixels at the same weight. So one bilinear fetch of the 320 x
// 400 colours at the matching source position draws it. The GPU weighs the two in its own fixed
// point (8 bits on llvmpipe and SwiftShader) where Scaler rounds its weights to 256ths and rounds
// once along and once down, so a channel may be a level or two away from the processor's.
uniform highp sampler2D uColours;  // 320 x 400, the pixels' 8-bit colours, filtered LINEAR
uniform vec4 uTapScale;            // along, down: enlarged pixels per output pixel; 1 / the whole factors
uniform vec2 uEnlarged;            // the enlarged picture's width and height

layout(location = 0) out vec4 fragColor;

// Where output pixels `o` sample the source, in source pixels from its left or top edge.
vec2 sourceAt(vec2 o) {
    vec2 pos = max((o + 0.5) * uTapScale.xy - 0.5, 0.0);
    vec2 i0 = min(floor(pos), uEnlarged - 1.0);
    vec2 weight = pos - i0;
    // Whole numbers over a whole factor f land on a whole number or at least 1 / f below the next:
    // a thousandth up makes the floor right whatever the product's rounding.
    vec2 first = floor(i0 * uTapScale.zw + 1e-3);
    vec2 second = floor(min(i0 + 1.0, uEnlarged - 1.0) * uTapScale.zw + 1e-3);
    return first + 0.5 + (second - first) * clamp(weight, 0.0, 1.0);
}

void main() {
    vec2 o = vec2(rectPixel());
    // Whole factors of 1 (smooth, and sharp on small outputs): every output pixel blends the two
    // source pixels around its centre, and the texture's clamp to its edges is Scaler's clamp.
    vec2 source = uTapScale.zw == vec2(1.0) ? (o + 0.5) * uTapScale.xy : sourceAt(o);
    fragColor = vec4(textureLod(uColours, source / vec2(320.0, 400.0), 0.0).rgb, 1.0);
}
