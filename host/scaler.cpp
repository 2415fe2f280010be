/*
 * Holds the layout arithmetic shared by every output and the processor's sharp and smooth scaler.
 * displayRect fits the 4:3 area, prescaleFor picks whole enlargement factors, and the two window
 * functions choose or shrink a window. A Scaler builds one tap table per axis at construction.
 * scale then converts the DAC, filters source lines across into two reusable 16-bit slots, and
 * blends pairs of them down into each output row, all in integers.
 */
#include "host/scaler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace app {

Rect displayRect(int width, int height) {
    Rect r;
    // Wider than 4:3, or exactly 4:3, means full height with bars left and right: 1920 x 1080
    // gives 1440 x 1080 at x 240. The +3 (half of 6) rounds height * 4 / 3 to nearest, and the
    // result is kept between 1 and the output's width.
    if (static_cast<std::int64_t>(width) * 3 >= static_cast<std::int64_t>(height) * 4) {
        r.height = height;
        r.width = std::max(1, static_cast<int>((static_cast<std::int64_t>(height) * 8 + 3) / 6));
        r.width = std::min(r.width, width);
    } else {
        // Taller than 4:3 means full width with bars above and below: 800 x 1000 gives 800 x 600
        // at y 200. The +4 rounds width * 3 / 4 to nearest.
        r.width = width;
        r.height = std::max(1, static_cast<int>((static_cast<std::int64_t>(width) * 6 + 4) / 8));
        r.height = std::min(r.height, height);
    }
    // The division floors, so an odd leftover pixel falls on the right or at the bottom.
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

Prescale prescaleFor(int areaWidth, int areaHeight, int maxSide) {
    const auto factor = [maxSide](int size, int source) {
        // Ceiling division gives the smallest factor whose enlarged size reaches the area. For
        // 1440 x 1080, 4.5 becomes 5 across and 2.7 becomes 3 down. A maxSide of 1024 holds the
        // across factor to 1024 / 320 = 3, and a maxSide below the source size still leaves 1.
        const int reach = std::max(1, (size + source - 1) / source);
        return maxSide > 0 ? std::clamp(reach, 1, std::max(1, maxSide / source)) : reach;
    };
    return {factor(areaWidth, Scaler::kSourceWidth), factor(areaHeight, Scaler::kSourceHeight)};
}

Size defaultWindowSize(Size usable) {
    // The 4:3 width of a height is worked out as displayRect does, so the whole window is the area.
    const auto width = [](int height) { return static_cast<int>((static_cast<std::int64_t>(height) * 8 + 3) / 6); };
    // A usable 1920 x 1080 leaves 1904 x 1016: 800 rows (1067 wide) fit but 1200 do not, so the
    // window is 1067 x 800.
    const int roomW = usable.width - kWindowFrame.width, roomH = usable.height - kWindowFrame.height;
    int lines = 2;  // rows per source line
    if (width(800) > roomW || 800 > roomH) return {width(400), 400};
    while (width(400 * (lines + 1)) <= roomW && 400 * (lines + 1) <= roomH) ++lines;
    return {width(400 * lines), 400 * lines};
}

Size fitWindowSize(Size asked, Size usable) {
    const std::int64_t roomW = std::max(1, usable.width - kWindowFrame.width);
    const std::int64_t roomH = std::max(1, usable.height - kWindowFrame.height);
    const std::int64_t w = asked.width, h = asked.height;
    // For 1600 x 1200 asked with room 1264 x 960, width is the tighter side (1600 * 960 ≥ 1200 *
    // 1264), giving 1264 x 948. The added w (or h) is half the divisor, so the other side rounds
    // to nearest, and neither side falls below 1.
    if (w <= roomW && h <= roomH) return asked;
    // Scaled by the tighter side, the other rounded to the nearest pixel.
    if (w * roomH >= h * roomW)
        return {static_cast<int>(roomW), static_cast<int>(std::max<std::int64_t>(1, (h * roomW * 2 + w) / (2 * w)))};
    // Height is the tighter side: the full room height, with the width scaled and rounded the same
    // way.
    return {static_cast<int>(std::max<std::int64_t>(1, (w * roomH * 2 + h) / (2 * h))), static_cast<int>(roomH)};
}

std::vector<Scaler::Tap> Scaler::taps(int sourceSize, int prescale, int outputSize) {
    // Output pixel o samples the enlarged picture (sourceSize * prescale wide) at its centre,
    // u = (o + 1/2) * enlarged / output - 1/2, worked out in integers so every machine agrees.
    const std::int64_t enlarged = static_cast<std::int64_t>(sourceSize) * prescale;
    // Positions are counted in halves of an enlarged pixel, so (2o + 1) / 2 and the half-pixel
    // offsets stay exact. num / den is then the enlarged pixel index, and the remainder in 256ths
    // is the weight.
    const std::int64_t den = 2 * static_cast<std::int64_t>(outputSize);
    std::vector<Tap> out(static_cast<std::size_t>(outputSize));
    for (int o = 0; o < outputSize; ++o) {
        const std::int64_t num = (2 * static_cast<std::int64_t>(o) + 1) * enlarged - outputSize;
        std::int64_t i0 = 0, weight = 0;
        if (num > 0) {
            i0 = num / den;
            weight = ((num % den) * 256 + den / 2) / den;
        }
        // A fraction that rounds up to a whole pixel moves on to the next pixel instead of storing
        // 256.
        if (weight == 256) ++i0, weight = 0;
        // The last outputs are held on the last enlarged pixel, so no read passes the source's
        // end.
        i0 = std::min(i0, enlarged - 1);
        const std::int64_t i1 = std::min(i0 + 1, enlarged - 1);
        Tap& t = out[static_cast<std::size_t>(o)];
        // Dividing by the factor maps enlarged pixels back to the source pixels they were copied
        // from.
        t.first = static_cast<int>(i0 / prescale);
        t.second = static_cast<int>(i1 / prescale);
        t.weight = t.first == t.second ? 0 : static_cast<std::uint32_t>(weight);
    }
    return out;
}

Scaler::Scaler(int width, int height)
    : Scaler(width, height, prescaleFor(displayRect(width, height).width, displayRect(width, height).height)) {}

Scaler::Scaler(int width, int height, Prescale prescale)
    : width_(width), height_(height), area_(displayRect(width, height)) {
    if (width < 1 || height < 1) throw std::invalid_argument("picture size must be at least 1 x 1");
    if (prescale.sx < 1 || prescale.sy < 1) throw std::invalid_argument("enlargement factors must be at least 1");
    prescaleX_ = prescale.sx;
    prescaleY_ = prescale.sy;
    columns_ = taps(kSourceWidth, prescaleX_, area_.width);
    lines_ = taps(kSourceHeight, prescaleY_, area_.height);
    // Each of the two slots holds one area-wide line, three 16-bit channels per column.
    for (auto& f : filtered_) f.resize(static_cast<std::size_t>(area_.width) * 3);
}

// Each channel is weighed in 256ths, so a sum is at most 255 * 256 = 65280 and fits 16 bits.
// Rounding waits until the vertical step.
void Scaler::filterLine(const std::uint8_t* indices, int line, std::uint16_t* out) const {
    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(line) * kSourceWidth;
    for (const Tap& t : columns_) {
        const std::uint8_t* a = &rgbOf_[3u * src[t.first]];
        const std::uint8_t* b = &rgbOf_[3u * src[t.second]];
        const std::uint32_t wa = 256 - t.weight, wb = t.weight;
        for (int c = 0; c < 3; ++c) *out++ = static_cast<std::uint16_t>(a[c] * wa + b[c] * wb);
    }
}

void Scaler::scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < dac.size(); ++i) rgbOf_[i] = dacTo8(dac[i]);
    // The slots are forgotten on each call, because the indices and the DAC can differ between
    // refreshes.
    filteredLine_ = {-1, -1};

    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    const std::size_t left = static_cast<std::size_t>(area_.x) * 3;
    const std::size_t inside = static_cast<std::size_t>(area_.width) * 3;
    const std::size_t right = stride - left - inside;

    // Slot holding source line `line`, filling one that the current output line does not need.
    auto filtered = [&](int line, int keep) -> const std::uint16_t* {
        for (int s = 0; s < 2; ++s)
            if (filteredLine_[s] == line) return filtered_[s].data();
        // The slot overwritten is never the one holding `keep`, the other line of the current
        // pair. The pointer already returned for that line therefore stays valid while the second
        // line is filled.
        const int s = filteredLine_[0] == keep ? 1 : 0;
        filterLine(indices, line, filtered_[s].data());
        filteredLine_[s] = line;
        return filtered_[s].data();
    };

    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = rgb + static_cast<std::size_t>(y) * stride;
        const int ly = y - area_.y;
        // Rows above and below the area are black.
        if (ly < 0 || ly >= area_.height) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memset(row, 0, left);
        std::memset(row + left + inside, 0, right);
        const Tap& t = lines_[static_cast<std::size_t>(ly)];
        const std::uint16_t* a = filtered(t.first, t.second);
        std::uint8_t* out = row + left;
        if (t.weight == 0) {
            // With a single line, 256ths are brought back to 8 bits, with +128 rounding.
            for (std::size_t i = 0; i < inside; ++i) out[i] = static_cast<std::uint8_t>((a[i] + 128u) >> 8);
        } else {
            const std::uint16_t* b = filtered(t.second, t.first);
            const std::uint32_t wa = 256 - t.weight, wb = t.weight;
            // With two lines, the 256ths are weighed again, giving 65536ths; +32768 rounds. The
            // largest sum, 65280 * 256 + 32768, fits 32 bits.
            for (std::size_t i = 0; i < inside; ++i)
                out[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 32768u) >> 16);
        }
    }
}

}  // namespace app
