// The flash meter on small synthetic screens of 10 x 10 pixels, two seconds each, measured per
// pixel unless said.
#include "flash_meter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using flash::Kind;
using Dac = std::array<std::uint8_t, 768>;

constexpr int kPixels = 100;

struct Frame {
    std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kPixels, 0);
    Dac dac{};
    void set(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        dac[3 * static_cast<std::size_t>(entry)] = r;
        dac[3 * static_cast<std::size_t>(entry) + 1] = g;
        dac[3 * static_cast<std::size_t>(entry) + 2] = b;
    }
};

struct Worst {
    int general, red;
};

// Feeds frame(k) for two seconds and returns the worst second of each kind.
Worst measureRun(const std::function<Frame(int)>& frame, flash::Geometry geometry = {10, 10}) {
    flash::FlashMeter meter(geometry);
    for (int k = 0; k < 2 * flash::kRefreshesPerSecond; ++k) {
        const Frame f = frame(k);
        meter.add(f.indices, f.dac);
    }
    const auto worst = [&](Kind kind) {
        return flash::worstSecond(meter.transitions(kind), 0, meter.refreshes()).count;
    };
    return {worst(Kind::General), worst(Kind::Red)};
}

// On or off at refresh k of a square wave of `hz` flashes per second (two transitions each).
bool square(int k, int hz) { return (k * 2 * hz / flash::kRefreshesPerSecond) % 2 == 1; }

// A full-screen black/white alternation, made either by the palette (every pixel shows entry 1,
// whose colour changes) or by the pixels (entries 0 black and 1 white, the pixels change).
TEST(FlashMeter, FullScreenAlternationCountsEveryTransition) {
    const struct { int hz, transitions; } cases[] = {{2, 4}, {3, 6}, {4, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        const Worst byPalette = measureRun([&](int k) {
            Frame f;
            f.indices.assign(kPixels, 1);
            const std::uint8_t v = square(k, c.hz) ? 63 : 0;
            f.set(1, v, v, v);
            return f;
        });
        const Worst byPixels = measureRun([&](int k) {
            Frame f;
            f.set(1, 63, 63, 63);
            f.indices.assign(kPixels, square(k, c.hz) ? 1 : 0);
            return f;
        });
        EXPECT_EQ(byPalette.general, c.transitions);
        EXPECT_EQ(byPixels.general, c.transitions);
        EXPECT_EQ(byPalette.red, 0);  // white has no red in it
    }
}

// `area` of the 100 pixels alternate at 4 Hz between two colours; the rest stay mid grey.
TEST(FlashMeter, AreaAndColourDecideWhatCounts) {
    const struct {
        const char* what;
        int area;
        std::array<std::uint8_t, 3> off, on;
        int general, red;
    } cases[] = {
        {"a quarter, black and white", 25, {0, 0, 0}, {63, 63, 63}, 8, 0},
        {"a fifth, black and white", 20, {0, 0, 0}, {63, 63, 63}, 0, 0},
        // Linear red 0.36 and 0.74: a luminance change of 0.08, a red change of 120.
        {"a quarter, dark and bright saturated red", 25, {40, 0, 0}, {55, 0, 0}, 0, 8},
        {"a fifth, dark and bright saturated red", 20, {40, 0, 0}, {55, 0, 0}, 0, 0},
        {"a quarter, black and full red", 25, {0, 0, 0}, {63, 0, 0}, 8, 8},
        // Orange: R / (R + G + B) = 0.73, not saturated red, though R - G - B is large.
        {"a quarter, black and orange", 25, {0, 0, 0}, {63, 40, 0}, 8, 0},
        // Linear 0.86 and 1: a change of 0.14, but the darker state is not below 0.8.
        {"everything, light grey and white", 100, {59, 59, 59}, {63, 63, 63}, 0, 0},
        // Linear 0.04 and 0.12: a change below 0.1.
        {"everything, dark greys", 100, {14, 14, 14}, {24, 24, 24}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Worst w = measureRun([&](int k) {
            Frame f;
            f.set(0, 32, 32, 32);
            const auto& colour = square(k, 4) ? c.on : c.off;
            f.set(1, colour[0], colour[1], colour[2]);
            for (int p = 0; p < c.area; ++p) f.indices[static_cast<std::size_t>(p)] = 1;
            return f;
        });
        EXPECT_EQ(w.general, c.general);
        EXPECT_EQ(w.red, c.red);
    }
}

// A change need not happen in one refresh, nor over the whole area at once.
TEST(FlashMeter, ChangesSpreadOverRefreshesAddUp) {
    // A wipe: five bands of 20 pixels turn white one refresh after another, then all go black
    // together three refreshes later; no refresh changes a quarter of the screen upward, yet
    // each wipe is one transition. One cycle is 8 refreshes: 9 transitions in the worst second.
    const Worst wipe = measureRun([](int k) {
        Frame f;
        f.set(1, 63, 63, 63);
        const int phase = (k + 5) % 8;
        for (int p = 0; p < kPixels; ++p) f.indices[static_cast<std::size_t>(p)] = p / 20 <= phase && phase < 5;
        return f;
    });
    EXPECT_EQ(wipe.general, 9);

    // A fade of three refreshes up and three down, in steps of a third of the way: each pixel
    // crosses 0.1 in total, never in one step. Each fade is one transition: 12 in 35 refreshes.
    const Worst fade = measureRun([](int k) {
        Frame f;
        const int phase = k % 6;
        const int step = phase <= 3 ? phase : 6 - phase;          // 0 1 2 3 2 1
        const auto v = static_cast<std::uint8_t>(14 + 4 * step);  // linear 0.04 .. 0.14
        f.set(0, v, v, v);
        return f;
    });
    EXPECT_EQ(fade.general, 12);

    // Sparkles: every refresh a different tenth of the pixels lights for one refresh. Each pixel
    // flashes, but never more than a tenth of the screen at once: nothing counts.
    const Worst sparkles = measureRun([](int k) {
        Frame f;
        f.set(1, 63, 63, 63);
        for (int p = 0; p < kPixels; ++p) f.indices[static_cast<std::size_t>(p)] = p % 10 == k % 10;
        return f;
    });
    EXPECT_EQ(sparkles.general, 0);

    // Two steps up in a row (black, grey, white) and back: one transition each way, not two.
    const Worst stairs = measureRun([](int k) {
        Frame f;
        const std::uint8_t levels[] = {0, 40, 63, 0};
        const std::uint8_t v = levels[k / 3 % 4];
        f.set(0, v, v, v);
        return f;
    });
    EXPECT_EQ(stairs.general, 6);  // up at 3, down at 9, up at 15, ...: six within 35 refreshes
}

// Areas are measured by their mean colour: a fine checkerboard whose squares swap black and
// white flashes in every pixel, but each 2 x 2 block stays the same grey.
TEST(FlashMeter, BlocksSeeTheMeanOfFineDetail) {
    const auto checkerboard = [](int k) {
        Frame f;
        f.set(1, 63, 63, 63);
        for (int p = 0; p < kPixels; ++p)
            f.indices[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((p % 10 + p / 10 + square(k, 4)) % 2);
        return f;
    };
    EXPECT_EQ(measureRun(checkerboard).general, 8);
    EXPECT_EQ(measureRun(checkerboard, {10, 10, 2, 2}).general, 0);
    // The same picture flashing as a whole counts the same in blocks as per pixel.
    const auto whole = [](int k) {
        Frame f;
        f.set(1, 63, 63, 63);
        f.indices.assign(kPixels, square(k, 4) ? 1 : 0);
        return f;
    };
    EXPECT_EQ(measureRun(whole, {10, 10, 2, 2}).general, 8);
    EXPECT_EQ(measureRun(whole, {10, 10, 5, 2}).general, 8);

    EXPECT_THROW(flash::FlashMeter({10, 10, 3, 2}), std::invalid_argument);
    flash::FlashMeter meter({10, 10});
    const Dac dac{};
    EXPECT_THROW(meter.add(std::vector<std::uint8_t>(99), dac), std::invalid_argument);
}

// The worst second is the most transitions within 35 refreshes, of windows starting in range.
TEST(FlashMeter, WorstSecondWindow) {
    const std::vector<flash::Transition> t = {{10, 1}, {20, -1}, {44, 1}, {45, -1}, {50, 1}, {100, -1}};
    EXPECT_EQ(flash::worstSecond(t, 0, 200).count, 4);  // 20, 44, 45, 50 (from 10: 10 + 35 = 45 is out)
    EXPECT_EQ(flash::worstSecond(t, 0, 200).first, 20u);
    EXPECT_EQ(flash::worstSecond(t, 0, 15).count, 3);  // only the window from 10: 10, 20, 44
    EXPECT_EQ(flash::worstSecond(t, 60, 200).count, 1);
    EXPECT_EQ(flash::worstSecond(t, 101, 200).count, 0);
}

}  // namespace
