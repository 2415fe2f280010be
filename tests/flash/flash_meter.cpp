/*
 * Turns each refresh's palette picture into per-block mean linear colours, moves every block's
 * general and red track through step, then lets settle decide whether the blocks waiting on each
 * screen make a screen transition; worstSecond later counts those transitions in sliding windows.
 * The blocks and their screen share state: a screen's pending counts hold its blocks' odd
 * parities, and the size of its transitions vector is the epoch that resets those parities lazily.
 * The first add only sets the extremes. A repeated picture is not measured again but still counts
 * as a refresh.
 */
#include "flash_meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace flash {

namespace {

// Inclusive: the general rule compares with >=, while the red step below is exclusive and compares
// with >.
constexpr float kLuminanceStep = 0.1f;  // at least
constexpr float kDarkerBelow = 0.8f;
constexpr float kRedStep = 20.0f;  // more than
constexpr double kSaturatedRed = 0.8;

}  // namespace

// The table is built once, on the first call; the mask keeps any input inside it. For example, v =
// 63 shows as 255, so c = 1 and the result is 1, while v = 32 shows as 130, so c is about 0.51 and
// the result is about 0.22.
double linear(std::uint8_t v6) {
    static const std::array<double, 64> table = [] {
        std::array<double, 64> t{};
        for (int v = 0; v < 64; ++v) {
            const double c = ((v << 2) | (v >> 4)) / 255.0;  // the component shown as 8 bits
            t[static_cast<std::size_t>(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[v6 & 63u];
}

// A zero sum (black) gives false without dividing by zero. Pure red (1, 0, 0) gives luminance
// 0.2126, red 320 and saturated.
Colour measure(double r, double g, double b) {
    const double sum = r + g + b;
    return {static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b),
            static_cast<float>(std::max(0.0, (r - g - b) * 320)), sum > 0 && r / sum >= kSaturatedRed};
}

// For example, 10 x 10 in 5 x 2 blocks gives 2 x 5 = 10 blocks, while 3 x 2 blocks throw because
// 10 % 3 != 0.
FlashMeter::FlashMeter(Geometry geometry) : geometry_(geometry) {
    const Geometry& g = geometry_;
    if (g.blockWidth < 1 || g.blockHeight < 1 || g.width % g.blockWidth != 0 || g.height % g.blockHeight != 0)
        throw std::invalid_argument("flash meter: blocks must tile the picture");
    blocks_ = (g.width / g.blockWidth) * (g.height / g.blockHeight);
    lastIndices_.resize(static_cast<std::size_t>(g.width * g.height));
    sums_.resize(static_cast<std::size_t>(blocks_));
    general_.resize(static_cast<std::size_t>(blocks_));
    red_.resize(static_cast<std::size_t>(blocks_));
}

// Upward is tried before downward, and a track's own direction rules out a repeat, so a block's
// transitions alternate. When there is no transition, the extremes only widen to take in v.
void FlashMeter::step(Track& t, Screen& s, float v, bool sat, bool general) {
    int to = 0;
    if (general) {
        if (t.direction != 1 && v - t.low >= kLuminanceStep && t.low < kDarkerBelow)
            to = 1;
        else if (t.direction != -1 && t.high - v >= kLuminanceStep && v < kDarkerBelow)
            to = -1;
    } else {
        if (t.direction != 1 && v - t.low > kRedStep && (sat || t.lowSaturated))
            to = 1;
        else if (t.direction != -1 && t.high - v > kRedStep && (sat || t.highSaturated))
            to = -1;
    }
    if (to == 0) {
        if (v < t.low) t.low = v, t.lowSaturated = sat;
        if (v > t.high) t.high = v, t.highSaturated = sat;
        return;
    }
    // The parity of the block's transitions since the screen's last one, reset lazily.
    const auto epoch = static_cast<std::uint32_t>(s.transitions.size());
    // The screen has had a transition since this block's last one, so the block's parity starts
    // again at even; this is what lets settle skip touching every block.
    if (t.epoch != epoch) t.epoch = epoch, t.odd = false;
    // An odd block was counted in pending under its previous direction. Going up and then straight
    // down in one epoch adds to and then takes away from pending[0], so a sparkle cancels.
    if (t.odd) --s.pending[t.direction > 0 ? 0 : 1];
    t.odd = !t.odd;
    t.direction = static_cast<std::int8_t>(to);
    if (t.odd) ++s.pending[to > 0 ? 0 : 1];
    // After a transition, both extremes restart at the current value, so the next change is
    // measured from here.
    t.low = t.high = v;
    t.lowSaturated = t.highSaturated = sat;
}

void FlashMeter::settle(Screen& s) {
    // Out of 100 blocks, 25 pending gives 4 x 25 >= 100, which makes a transition, while 24
    // pending does not.
    const auto quarter = [this](std::int64_t n) { return 4 * n >= blocks_; };
    const bool up = s.direction != 1 && quarter(s.pending[0]);
    const bool down = s.direction != -1 && quarter(s.pending[1]);
    if (!up && !down) return;
    // Both only before the screen's first transition: the larger area decides.
    s.direction = up && (!down || s.pending[0] >= s.pending[1]) ? 1 : -1;
    // Blocks keep their odd flags, but the growing transitions size moves their epoch on, so the
    // next step resets them.
    s.pending = {0, 0};  // every block's parity restarts with the new epoch
    // refreshes_ is only incremented at the end of add, so it is the index of the picture that
    // completed the transition.
    s.transitions.push_back({refreshes_, s.direction});
}

void FlashMeter::add(std::span<const std::uint8_t> indices, std::span<const std::uint8_t, 768> dac) {
    const Geometry& g = geometry_;
    const std::size_t pixels = lastIndices_.size();
    if (indices.size() != pixels) throw std::invalid_argument("flash meter: the picture has the wrong size");
    // The same indices and DAC entries as last time would give each track the value it already
    // holds, so nothing could change; the refresh is still counted below.
    const bool same = refreshes_ > 0 && std::equal(dac.begin(), dac.end(), lastDac_.begin()) &&
                      std::memcmp(indices.data(), lastIndices_.data(), pixels) == 0;
    if (!same) {
        // Each block's mean linear colour: the entries' linear components summed over its pixels.
        std::array<std::array<float, 3>, 256> rgb;
        // Each palette entry is converted once per refresh rather than once per pixel.
        for (std::size_t i = 0; i < 256; ++i)
            for (std::size_t k = 0; k < 3; ++k) rgb[i][k] = static_cast<float>(linear(dac[3 * i + k]));
        std::fill(sums_.begin(), sums_.end(), std::array<float, 3>{});
        const int across = g.width / g.blockWidth;
        for (int y = 0; y < g.height; ++y) {
            const std::uint8_t* line = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
            // Each block row is the sum of blockHeight picture lines, each adding into the same
            // row of sums.
            std::array<float, 3>* row = sums_.data() + (y / g.blockHeight) * across;
            for (int b = 0; b < across; ++b) {
                float r = 0, gr = 0, bl = 0;
                for (int x = b * g.blockWidth; x < (b + 1) * g.blockWidth; ++x) {
                    const auto& c = rgb[line[x]];
                    r += c[0], gr += c[1], bl += c[2];
                }
                row[b][0] += r, row[b][1] += gr, row[b][2] += bl;
            }
        }
        // Dividing by the area gives the mean: in a 2 x 2 block of two white and two black pixels,
        // R sums to 2, so the mean is 0.5.
        const double area = static_cast<double>(g.blockWidth) * g.blockHeight;
        for (std::size_t b = 0; b < sums_.size(); ++b) {
            const Colour c = measure(sums_[b][0] / area, sums_[b][1] / area, sums_[b][2] / area);
            if (refreshes_ == 0) {
                general_[b].low = general_[b].high = c.luminance;
                red_[b].low = red_[b].high = c.red;
                red_[b].lowSaturated = red_[b].highSaturated = c.saturatedRed;
            } else {
                step(general_[b], screens_[0], c.luminance, false, true);
                step(red_[b], screens_[1], c.red, c.saturatedRed, false);
            }
        }
        // settle runs only after every block has stepped, so a quarter can be made up of blocks
        // from the whole refresh.
        if (refreshes_ > 0) {
            settle(screens_[0]);
            settle(screens_[1]);
        }
        std::memcpy(lastIndices_.data(), indices.data(), pixels);
        std::copy(dac.begin(), dac.end(), lastDac_.begin());
    }
    ++refreshes_;
}

// Two pointers: the transitions are sorted by refresh, so end only moves forward. Windows starting
// outside [from, to) still advance it. A strict > keeps the earlier of two equal windows, so
// starts at 10, 20 and 44 give 3 for the window from 10, since 45 is not below 10 + 35.
Second worstSecond(const std::vector<Transition>& transitions, std::uint64_t from, std::uint64_t to) {
    Second worst;
    std::size_t end = 0;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const std::uint64_t start = transitions[i].refresh;
        end = std::max(end, i);
        while (end < transitions.size() && transitions[end].refresh < start + kRefreshesPerSecond) ++end;
        if (start < from || start >= to) continue;
        const int count = static_cast<int>(end - i);
        if (count > worst.count) worst = {count, start};
    }
    return worst;
}

}  // namespace flash
