/*
 * Draws the pixel look on the processor. pixelFactors turns an output size into whole block
 * factors, and the constructor places the block picture in the centre of the 4:3 area. scale then
 * fills the whole output on every call: each source pixel is copied sx times along a row, each
 * finished row is copied down sy − 1 times, and black goes everywhere outside the blocks. The
 * constructor has to succeed before scale is used, and `rgb` must hold width x height x 3 bytes.
 */
#include "host/present/pixel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace app::present {

Prescale pixelFactors(int width, int height) {
    if (width < 1 || height < 1) return {0, 0};
    const Rect a = displayRect(width, height);
    const std::int64_t sy = a.height / Scaler::kSourceHeight;
    // An area narrower than 320 or shorter than 400 cannot hold one block per source pixel, so
    // both factors come back 0.
    if (sy < 1 || a.width < Scaler::kSourceWidth) return {0, 0};
    // sx nearest sy * (a.width / 320) / (a.height / 400), in integers.
    const std::int64_t num = 2 * sy * a.width * Scaler::kSourceHeight + a.height * Scaler::kSourceWidth;
    // The added a.height * 320 is half the divisor, so the division rounds to nearest. For 1280 x
    // 960, sy is 2 and the shape gives 3.33, so sx is 3. It is then clamped to 1 .. a.width / 320
    // (4 here), so the blocks never leave the area.
    const std::int64_t sx = std::clamp<std::int64_t>(num / (2 * std::int64_t{a.height} * Scaler::kSourceWidth), 1,
                                                     a.width / Scaler::kSourceWidth);
    return {static_cast<int>(sx), static_cast<int>(sy)};
}

PixelScaler::PixelScaler(int width, int height)
    : width_(width), height_(height), factors_(pixelFactors(width, height)) {
    // Presenter builds this only when drawnFilter has found factors of at least 1, so it does not
    // reach this throw.
    if (factors_.sx < 1) throw std::invalid_argument("the pixel look needs an output at least as large as the picture");
    const Rect a = displayRect(width, height);
    picture_.width = Scaler::kSourceWidth * factors_.sx;
    picture_.height = Scaler::kSourceHeight * factors_.sy;
    // For 1280 x 960, the 960 x 800 block picture starts at x 160, y 80 inside the 1280 x 960
    // area.
    picture_.x = a.x + (a.width - picture_.width) / 2;
    picture_.y = a.y + (a.height - picture_.height) / 2;
}

void PixelScaler::scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb) {
    std::array<std::uint8_t, 768> colours;
    // The DAC is converted on every call, since it can change between refreshes.
    for (std::size_t i = 0; i < dac.size(); ++i) colours[i] = dacTo8(dac[i]);

    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    const std::size_t left = static_cast<std::size_t>(picture_.x) * 3;
    const std::size_t inside = static_cast<std::size_t>(picture_.width) * 3;
    const int sx = factors_.sx;
    // Only the rows above, the side margins and the rows below are cleared; the blocks overwrite
    // the rest, so every output byte is written.
    std::memset(rgb, 0, stride * static_cast<std::size_t>(picture_.y));
    for (int line = 0; line < Scaler::kSourceHeight; ++line) {
        std::uint8_t* first = rgb + static_cast<std::size_t>(picture_.y + line * factors_.sy) * stride;
        std::memset(first, 0, left);
        std::memset(first + left + inside, 0, stride - left - inside);
        std::uint8_t* out = first + left;
        const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(line) * Scaler::kSourceWidth;
        for (int x = 0; x < Scaler::kSourceWidth; ++x) {
            const std::uint8_t* c = &colours[3u * src[x]];
            for (int k = 0; k < sx; ++k, out += 3) std::memcpy(out, c, 3);
        }
        // The whole finished row, its black margins included, is copied to the sy − 1 rows under
        // it.
        for (int k = 1; k < factors_.sy; ++k) std::memcpy(first + static_cast<std::size_t>(k) * stride, first, stride);
    }
    const std::size_t below = static_cast<std::size_t>(picture_.y + picture_.height);
    std::memset(rgb + below * stride, 0, stride * (static_cast<std::size_t>(height_) - below));
}

}  // namespace app::present
