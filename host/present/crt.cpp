#include "host/present/crt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace app::present {

namespace {

constexpr float kPi = 3.14159265358979f;
// A source pixel's width in line pitches on the 4:3 screen: (4/3) / (320/400).
constexpr float kPixelAspect = 5.0f / 3.0f;
// Rows of floats are padded to a whole number of vectors (eight floats, AVX's width), so that a
// line's light and its light x brightness, stored one after the other, both start on a vector;
// what the padding holds is never drawn.
constexpr int kBlock = 8;

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A beam's unit-area Gaussian profile at distance d (line pitches) from its line's centre.
float beam(float d, float sigma, float norm) {
    return norm * std::exp(-d * d / (2.0f * sigma * sigma)) / (sigma * std::sqrt(2.0f * kPi));
}

}  // namespace

float tubeLight(std::uint8_t drive, float gamma) {
    const float v = static_cast<float>(drive) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, gamma);
}

namespace {

// How much of a pixel spanning [t0, t1) triad periods the phosphor stripe `c` (0..2, the
// c-th third of each period) covers, as a fraction of the pixel.
float stripeCover(double t0, double t1, int c) {
    const auto upTo = [c](double t) {  // stripe c's length within [0, t)
        const double whole = std::floor(t);
        return whole / 3.0 + std::clamp(t - whole - c / 3.0, 0.0, 1.0 / 3.0);
    };
    return static_cast<float>((upTo(t1) - upTo(t0)) / (t1 - t0));
}

// A normalised Gaussian kernel of `sigma` cells, three sigmas each side.
std::vector<float> gaussianKernel(float sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
    std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += k[static_cast<std::size_t>(i + radius)] = std::exp(-0.5f * i * i / (sigma * sigma));
    for (float& w : k) w /= sum;
    return k;
}

// Blurs `count` runs of `length` cells (3 floats each) spaced `stride` floats apart, stepping
// `step` floats from cell to cell, with zeros beyond the ends.
void blur(const float* in, float* out, int count, int length, int stride, int step, const std::vector<float>& kernel) {
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int r = 0; r < count; ++r) {
        const float* src = in + static_cast<std::ptrdiff_t>(r) * stride;
        float* dst = out + static_cast<std::ptrdiff_t>(r) * stride;
        for (int i = 0; i < length; ++i) {
            float acc[3] = {0, 0, 0};
            for (int j = std::max(0, i - radius); j <= std::min(length - 1, i + radius); ++j) {
                const float w = kernel[static_cast<std::size_t>(j - i + radius)];
                for (int c = 0; c < 3; ++c) acc[c] += w * src[j * step + c];
            }
            for (int c = 0; c < 3; ++c) dst[i * step + c] = acc[c];
        }
    }
}

// The two loops over every float of a row, built a second time for processors with AVX2 (eight
// floats a vector), picked when the program loads (on ELF systems on x86-64); SSE2 otherwise.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define DEMO33_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DEMO33_VECTOR_CLONES
#endif

// A source line along the output's elements (columns x 3): element i blends source element
// first[i] and the same component of the next pixel by weight[i]. Also writes the light times
// its brightness (the square root of the light), what widens the beam.
DEMO33_VECTOR_CLONES void alongLine(const float* __restrict lin, const std::int32_t* __restrict first,
                                    const float* __restrict weight, int n, float* __restrict light,
                                    float* __restrict widened) {
    for (int i = 0; i < n; ++i) {
        const float a = lin[first[i]], b = lin[first[i] + 3];
        const float v = a + weight[i] * (b - a);
        light[i] = v;
        widened[i] = v * std::sqrt(v);
    }
}

}  // namespace

// The same 32 bits read as another type (std::bit_cast, which the web build's library lacks).
template <typename To, typename From>
To sameBits(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// sRGB's encoding of linear light v (0..1) as v^(1/2.4) through log2 and exp2 worked on the
// float's bits (cubic fits, within 0.06 of a level of the exact curve), so that it vectorises;
// the straight part near black as the standard has it.
inline float srgbEncodeFast(float v) {
    const std::int32_t bits = sameBits<std::int32_t>(v);
    const float exponent = static_cast<float>((bits >> 23) - 127);
    const float t = sameBits<float>((bits & 0x7FFFFF) | 0x3F800000) - 1.0f;  // mantissa - 1
    const float log2v = exponent + (((0.152700285f * t - 0.568704053f) * t + 1.41565319f) * t + 0.000825462823f);
    const float p = log2v * (1.0f / 2.4f);                    // <= 0
    const std::int32_t whole = static_cast<std::int32_t>(p);  // towards 0: the fraction is in (-1, 0]
    const float f = p - static_cast<float>(whole);
    const float exp2f = ((0.0394836285f * f + 0.230797463f) * f + 0.691306427f) * f + 0.999942736f;
    const float power = sameBits<float>(sameBits<std::int32_t>(exp2f) + whole * (1 << 23));
    const float toe = 12.92f * v, curve = 1.055f * power - 0.055f;  // curve is finite down to 0
    return toe + static_cast<float>(v > 0.0031308f) * (curve - toe);
}

// One output row's bytes: the beams of the three lines, the mask, the glow, the clip, the
// encoding. Each line's light and light x brightness are `stride` floats apart.
DEMO33_VECTOR_CLONES void CrtScaler::beamRow(const RowTaps& r, const float* __restrict l0, const float* __restrict l1,
                                             const float* __restrict l2, int stride, const float* __restrict g0,
                                             const float* __restrict g1, const float* __restrict m, int n,
                                             std::uint8_t* __restrict out) {
    const float* __restrict b0 = l0 + stride;
    const float* __restrict b1 = l1 + stride;
    const float* __restrict b2 = l2 + stride;
    const float t0 = r.thin[0], t1 = r.thin[1], t2 = r.thin[2];
    const float w0 = r.widen[0], w1 = r.widen[1], w2 = r.widen[2];
    const float gw = r.glowWeight;
    for (int i = 0; i < n; ++i) {
        const float beamLight = t0 * l0[i] + w0 * b0[i] + t1 * l1[i] + w1 * b1[i] + t2 * l2[i] + w2 * b2[i];
        const float glow = g0[i] + gw * (g1[i] - g0[i]);
        const float v = beamLight * m[i] + glow;
        const float clipped = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(srgbEncodeFast(clipped) * 255.0f + 0.5f));
    }
}

CrtUniforms crtUniforms(const CrtParams& p, int width, int height) {
    CrtUniforms u;
    u.area = displayRect(width, height);
    u.rowsPerLine = static_cast<float>(u.area.height) / static_cast<float>(Scaler::kSourceHeight);
    u.drawable = width >= 1 && height >= 1 && u.rowsPerLine >= p.minRowsPerLine;
    u.maskPeriod = p.maskTriadsPerPixel > 0
                       ? static_cast<float>(u.area.width) / (Scaler::kSourceWidth * p.maskTriadsPerPixel)
                       : 0.0f;
    const float fade = p.mask == MaskKind::None ? 0.0f : std::clamp(u.maskPeriod - 2.0f, 0.0f, 1.0f);
    u.maskDark = 1.0f - (1.0f - std::clamp(p.maskDark, 0.0f, 1.0f)) * fade;
    const float maskMean = u.maskDark + (1.0f - u.maskDark) / 3.0f;
    u.pictureGain = p.brightness * (1.0f - p.glowWeight) / maskMean;
    u.glowGain = p.brightness * p.glowWeight;
    // The three lines nearest a row reach 1.5 pitches each side: the part of the profile's
    // area that falls there is what a flat field gets, made up to the whole.
    u.thinNorm = 1.0f / std::erf(1.5f / (p.beamDark * std::sqrt(2.0f)));
    u.wideNorm = 1.0f / std::erf(1.5f / (p.beamBright * std::sqrt(2.0f)));
    return u;
}

GlowKernels glowKernels(const CrtParams& params) {
    return {gaussianKernel(params.glowSigma / (4.0f * kPixelAspect)), gaussianKernel(params.glowSigma / 4.0f)};
}

CrtScaler::CrtScaler(int width, int height, const CrtParams& params)
    : params_(params), u_(crtUniforms(params, width, height)), width_(width), height_(height) {
    if (!u_.drawable) throw std::invalid_argument("the crt look needs more output rows per source line");
    const Rect& a = u_.area;
    span_ = a.width * 3;
    padded_ = (span_ + kBlock - 1) / kBlock * kBlock;

    // Along the line: the two source pixels around each output column's centre.
    const float e = std::clamp(params_.edgeWidth, 0.0f, 1.0f);
    columns_.resize(static_cast<std::size_t>(a.width));
    glowColumns_.resize(static_cast<std::size_t>(a.width));
    const auto twoTaps = [&](int x, int cells, bool soft) {
        const float pos =
            (static_cast<float>(x) + 0.5f) * static_cast<float>(cells) / static_cast<float>(a.width) - 0.5f;
        const float left = std::floor(pos);
        const float f = pos - left;
        Tap t;
        t.first = 3 * std::clamp(static_cast<int>(left), 0, cells - 1);
        t.second = 3 * std::clamp(static_cast<int>(left) + 1, 0, cells - 1);
        if (soft)
            t.weight = e > 0 ? smoothstep(-0.5f * e, 0.5f * e, f - 0.5f) : (f >= 0.5f ? 1.0f : 0.0f);
        else
            t.weight = f;
        if (t.first == t.second) t.weight = 0;
        return t;
    };
    for (int x = 0; x < a.width; ++x) {
        columns_[static_cast<std::size_t>(x)] = twoTaps(x, kSourceWidth, true);
        glowColumns_[static_cast<std::size_t>(x)] = twoTaps(x, kGlowWidth, false);
    }

    // Across the lines: each row's three nearest lines and their beam weights, and its glow rows.
    rows_.resize(static_cast<std::size_t>(a.height));
    const int maskCell = std::max(1, static_cast<int>(std::lround(u_.maskPeriod / 2.0f)));
    for (int y = 0; y < a.height; ++y) {
        RowTaps& r = rows_[static_cast<std::size_t>(y)];
        const float v = (static_cast<float>(y) + 0.5f) / u_.rowsPerLine;  // in line pitches
        const int k = std::clamp(static_cast<int>(std::floor(v)), 0, kSourceHeight - 1);
        for (int j = 0; j < 3; ++j) {
            const int line = k - 1 + j;
            r.line[j] = std::clamp(line, 0, kSourceHeight - 1);
            if (line != r.line[j]) continue;  // off the picture: no beam
            const float d = v - (static_cast<float>(line) + 0.5f);
            r.thin[j] = beam(d, params_.beamDark, u_.thinNorm);
            r.widen[j] = beam(d, params_.beamBright, u_.wideNorm) - r.thin[j];
        }
        const float cy = (static_cast<float>(y) + 0.5f) * kGlowHeight / static_cast<float>(a.height) - 0.5f;
        const float top = std::floor(cy);
        r.glowFirst = std::clamp(static_cast<int>(top), 0, kGlowHeight - 1);
        r.glowSecond = std::clamp(static_cast<int>(top) + 1, 0, kGlowHeight - 1);
        r.glowWeight = r.glowFirst == r.glowSecond ? 0.0f : cy - top;
        r.maskRow = params_.mask == MaskKind::ShadowMask ? (y / maskCell) & 1 : 0;
    }

    // The mask, one row of factors per element (the shadow mask's second row is shifted by
    // half a triad), with the brightness gain folded in.
    for (int m = 0; m < 2; ++m) {
        auto& row = mask_[static_cast<std::size_t>(m)];
        row.assign(static_cast<std::size_t>(padded_), 0.0f);
        const double period = u_.maskPeriod > 0 ? u_.maskPeriod : 1.0;
        const double shift = m == 1 ? period / 2 : 0.0;
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const float cover =
                    u_.maskDark < 1.0f ? stripeCover((x + shift) / period, (x + 1 + shift) / period, c) : 1.0f;
                row[static_cast<std::size_t>(3 * x + c)] =
                    u_.pictureGain * (u_.maskDark + (1.0f - u_.maskDark) * cover);
            }
    }

    // Per element; the padding reads pixel 0 with no weight. The source line has one pixel more
    // (never weighed) for the last column's right neighbour.
    elementFirst_.assign(static_cast<std::size_t>(padded_), 0);
    elementWeight_.assign(static_cast<std::size_t>(padded_), 0.0f);
    for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 3; ++c) {
            const Tap& t = columns_[static_cast<std::size_t>(x)];
            elementFirst_[static_cast<std::size_t>(3 * x + c)] = t.first + c;
            elementWeight_[static_cast<std::size_t>(3 * x + c)] = t.weight;
        }
    sourceLine_.assign(static_cast<std::size_t>(kSourceWidth + 1) * 3, 0.0f);
    glow_.assign(static_cast<std::size_t>(kGlowWidth) * kGlowHeight * 3, 0.0f);
    glowScratch_ = glow_;
    GlowKernels kernels = glowKernels(params_);
    glowKernelX_ = std::move(kernels.alongRows);
    glowKernelY_ = std::move(kernels.downColumns);
    for (auto& l : lines_) l.assign(2 * static_cast<std::size_t>(padded_), 0.0f);
    for (auto& g : glowRows_) g.assign(static_cast<std::size_t>(padded_), 0.0f);
}

void CrtScaler::makeLinearPalette(const std::array<std::uint8_t, 768>& dac) {
    for (std::size_t i = 0; i < dac.size(); ++i) linear_[i] = tubeLight(dacTo8(dac[i]), params_.tubeGamma);
}

void CrtScaler::makeGlow(const std::uint8_t* indices) {
    // Each cell: the mean light of its 4 x 4 source pixels.
    std::fill(glowScratch_.begin(), glowScratch_.end(), 0.0f);
    for (int y = 0; y < kSourceHeight; ++y) {
        float* cells = &glowScratch_[static_cast<std::size_t>(y / 4) * kGlowWidth * 3];
        const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(y) * kSourceWidth;
        for (int x = 0; x < kSourceWidth; ++x) {
            const float* l = &linear_[3u * src[x]];
            float* cell = cells + (x / 4) * 3;
            for (int c = 0; c < 3; ++c) cell[c] += l[c];
        }
    }
    const float mean = u_.glowGain / 16.0f;
    for (float& v : glowScratch_) v *= mean;
    blur(glowScratch_.data(), glow_.data(), kGlowHeight, kGlowWidth, kGlowWidth * 3, 3, glowKernelX_);
    blur(glow_.data(), glowScratch_.data(), kGlowWidth, kGlowHeight, 3, kGlowWidth * 3, glowKernelY_);
    std::swap(glow_, glowScratch_);
}

const float* CrtScaler::lineLight(const std::uint8_t* indices, int line) {
    const std::size_t slot = static_cast<std::size_t>(line) & 3;
    float* light = lines_[slot].data();
    if (lineOf_[slot] == line) return light;
    lineOf_[slot] = line;

    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(line) * kSourceWidth;
    float* lin = sourceLine_.data();
    for (int x = 0; x < kSourceWidth; ++x)
        for (int c = 0; c < 3; ++c) lin[3 * x + c] = linear_[3u * src[x] + static_cast<unsigned>(c)];
    alongLine(lin, elementFirst_.data(), elementWeight_.data(), padded_, light, light + padded_);
    return light;
}

const float* CrtScaler::glowRow(int cell) {
    const std::size_t slot = static_cast<std::size_t>(cell) & 1;
    float* out = glowRows_[slot].data();
    if (glowRowOf_[slot] == cell) return out;
    glowRowOf_[slot] = cell;
    const float* cells = &glow_[static_cast<std::size_t>(cell) * kGlowWidth * 3];
    for (const Tap& t : glowColumns_) {
        const float* a = cells + t.first;
        const float* b = cells + t.second;
        for (int c = 0; c < 3; ++c) *out++ = a[c] + t.weight * (b[c] - a[c]);
    }
    return glowRows_[slot].data();
}

void CrtScaler::scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb) {
    makeLinearPalette(dac);
    makeGlow(indices);
    lineOf_ = {-1, -1, -1, -1};
    glowRowOf_ = {-1, -1};

    const Rect& a = u_.area;
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    const std::size_t left = static_cast<std::size_t>(a.x) * 3;
    const std::size_t inside = static_cast<std::size_t>(span_);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* out = rgb + static_cast<std::size_t>(y) * stride;
        const int ly = y - a.y;
        if (ly < 0 || ly >= a.height) {
            std::memset(out, 0, stride);
            continue;
        }
        std::memset(out, 0, left);
        std::memset(out + left + inside, 0, stride - left - inside);

        const RowTaps& r = rows_[static_cast<std::size_t>(ly)];
        const float* l0 = lineLight(indices, r.line[0]);
        const float* l1 = lineLight(indices, r.line[1]);
        const float* l2 = lineLight(indices, r.line[2]);
        const float* g0 = glowRow(r.glowFirst);
        const float* g1 = glowRow(r.glowSecond);
        beamRow(r, l0, l1, l2, padded_, g0, g1, mask_[static_cast<std::size_t>(r.maskRow)].data(), span_, out + left);
    }
}

}  // namespace app::present
