#include "flash_meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace flash {

namespace {

constexpr float kLuminanceStep = 0.1f;  // at least
constexpr float kDarkerBelow = 0.8f;
constexpr float kRedStep = 20.0f;  // more than
constexpr double kSaturatedRed = 0.8;

// Linear value of each 6-bit DAC component, shown as 8 bits and decoded from sRGB.
const std::array<double, 64>& linearComponents() {
    static const std::array<double, 64> table = [] {
        std::array<double, 64> t{};
        for (int v = 0; v < 64; ++v) {
            const double c = ((v << 2) | (v >> 4)) / 255.0;
            t[static_cast<std::size_t>(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

}  // namespace

Colour measure(std::uint8_t r6, std::uint8_t g6, std::uint8_t b6) {
    const auto& lin = linearComponents();
    const double r = lin[r6 & 63u], g = lin[g6 & 63u], b = lin[b6 & 63u];
    const double sum = r + g + b;
    return {static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b),
            static_cast<float>(std::max(0.0, (r - g - b) * 320)), sum > 0 && r / sum >= kSaturatedRed};
}

FlashMeter::FlashMeter(int pixels)
    : pixels_(pixels),
      lastIndices_(static_cast<std::size_t>(pixels)),
      general_(static_cast<std::size_t>(pixels)),
      red_(static_cast<std::size_t>(pixels)) {}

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
    // The parity of the pixel's transitions since the screen's last one, reset lazily.
    const auto epoch = static_cast<std::uint32_t>(s.transitions.size());
    if (t.epoch != epoch) t.epoch = epoch, t.odd = false;
    if (t.odd) --s.pending[t.direction > 0 ? 0 : 1];
    t.odd = !t.odd;
    t.direction = static_cast<std::int8_t>(to);
    if (t.odd) ++s.pending[to > 0 ? 0 : 1];
    t.low = t.high = v;
    t.lowSaturated = t.highSaturated = sat;
}

void FlashMeter::settle(Screen& s) {
    const auto quarter = [this](std::int64_t n) { return 4 * n >= pixels_; };
    const bool up = s.direction != 1 && quarter(s.pending[0]);
    const bool down = s.direction != -1 && quarter(s.pending[1]);
    if (!up && !down) return;
    // Both only before the screen's first transition: the larger area decides.
    s.direction = up && (!down || s.pending[0] >= s.pending[1]) ? 1 : -1;
    s.pending = {0, 0};  // every pixel's parity restarts with the new epoch
    s.transitions.push_back({refreshes_, s.direction});
}

void FlashMeter::add(std::span<const std::uint8_t> indices, std::span<const std::uint8_t, 768> dac) {
    std::array<Colour, 256> colours;
    std::array<bool, 256> changed;
    bool anyChanged = false;
    for (std::size_t i = 0; i < 256; ++i) {
        colours[i] = measure(dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]);
        changed[i] = colours[i].luminance != lastColours_[i].luminance || colours[i].red != lastColours_[i].red ||
                     colours[i].saturatedRed != lastColours_[i].saturatedRed;
        anyChanged = anyChanged || changed[i];
    }
    const std::size_t n = static_cast<std::size_t>(pixels_);
    if (refreshes_ == 0) {
        for (std::size_t p = 0; p < n; ++p) {
            const Colour& c = colours[indices[p]];
            general_[p].low = general_[p].high = c.luminance;
            red_[p].low = red_[p].high = c.red;
            red_[p].lowSaturated = red_[p].highSaturated = c.saturatedRed;
        }
    } else if (anyChanged || std::memcmp(indices.data(), lastIndices_.data(), n) != 0) {
        Screen& general = screens_[0];
        Screen& red = screens_[1];
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint8_t i = indices[p];
            // A pixel showing the same entry with the same colour as before changes nothing.
            if (i == lastIndices_[p] && !changed[i]) continue;
            const Colour& c = colours[i];
            step(general_[p], general, c.luminance, false, true);
            step(red_[p], red, c.red, c.saturatedRed, false);
        }
        settle(general);
        settle(red);
    }
    std::memcpy(lastIndices_.data(), indices.data(), n);
    lastColours_ = colours;
    ++refreshes_;
}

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
