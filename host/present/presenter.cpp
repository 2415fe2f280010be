/*
 * Picks and runs the processor's drawing for one output size. The constructor asks drawnFilter
 * which filter can be drawn there and builds the one matching scaler, and present hands each
 * refresh to it. drawnFilter is the one fallback rule shared with the GPU renderer. The two rgbTo
 * functions repack the 3-byte output for surfaces that take 4 bytes per pixel.
 */
#include "host/present/presenter.h"

#include <cstdio>
#include <stdexcept>

namespace app::present {

Presenter::Presenter(int width, int height, Filter filter, const CrtParams& crt)
    : width_(width), height_(height), filter_(filter), drawn_(filter) {
    if (width < 1 || height < 1) throw std::invalid_argument("picture size must be at least 1 x 1");
    drawn_ = drawnFilter(filter, width, height, crt, fallbackReason_);
    switch (drawn_) {
        // Sharp and smooth share Scaler. Sharp lets Scaler choose prescaleFor's factors; smooth
        // forces {1, 1}, one bilinear scale straight from 320 x 400 to the area.
        case Filter::Sharp: scaler_.emplace(width, height); break;
        case Filter::Smooth: scaler_.emplace(width, height, Prescale{1, 1}); break;
        case Filter::Pixel: pixel_.emplace(width, height); break;
        case Filter::Crt: crt_ = std::make_unique<CrtScaler>(width, height, crt); break;
    }
}

Filter drawnFilter(Filter filter, int width, int height, const CrtParams& crt, std::string& why) {
    // The line stays empty unless a check fails; snprintf cuts a longer message at 159 characters.
    char line[160] = "";
    if (filter == Filter::Crt) {
        const CrtUniforms u = crtUniforms(crt, width, height);
        if (!u.drawable)
            std::snprintf(line, sizeof line,
                          "the crt filter needs %.1f output rows per source line, %d x %d gives %.2f: drawing sharp",
                          static_cast<double>(crt.minRowsPerLine), width, height, static_cast<double>(u.rowsPerLine));
    } else if (filter == Filter::Pixel && pixelFactors(width, height).sx < 1) {
        std::snprintf(line, sizeof line,
                      "the pixel filter needs a 4:3 area of at least 320 x 400, %d x %d is smaller: drawing sharp",
                      width, height);
    }
    // `why` is assigned on every call, so a reason from an earlier call never survives one that
    // draws as asked.
    why = line;
    return why.empty() ? filter : Filter::Sharp;
}

Presenter::~Presenter() = default;
Presenter::Presenter(Presenter&&) noexcept = default;
Presenter& Presenter::operator=(Presenter&&) noexcept = default;

void Presenter::present(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb) {
    // The constructor sets exactly one of the three members, so the last branch is the crt scaler.
    if (scaler_) {
        scaler_->scale(indices, dac, rgb);
    } else if (pixel_) {
        pixel_->scale(indices, dac, rgb);
    } else {
        crt_->scale(indices, dac, rgb);
    }
}

void rgbToArgb(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) {
    // For the bytes 0x12, 0x34, 0x56 the result is 0xFF123456.
    for (std::size_t n = 0; n < count; ++n, rgb += 3)
        out[n] = 0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

void rgbToRgba(const std::uint8_t* rgb, std::size_t count, std::uint8_t* out) {
    for (std::size_t n = 0; n < count; ++n, rgb += 3, out += 4) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = 255;
    }
}

}  // namespace app::present
