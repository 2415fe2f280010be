#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "scene_fixture.h"

namespace demo33 {
extern const std::array<std::uint8_t, 768> pal;
}

namespace {

using demo33::pal;
using scenetest::SceneFixture;
using scenetest::Step;

constexpr std::uint8_t kStamp = 100;

// The state kurttu hands over: grey noise of colours 240..244 in vs3 (byte 0 marked 77), bank 8
// a blank map, bank 9 (the stamp source) one solid colour.
void kurttuLeft(SceneFixture& fx) {
    auto& s = fx.show;
    for (std::uint32_t o = 0; o < 64000; ++o)
        s.vs3[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(240 + o % 5);
    s.vs3[0] = 77;
    s.emspage(8);
    std::fill_n(s.emmpage.data(), 65536, std::uint8_t{0});
    s.emspage(9);
    std::fill_n(s.emmpage.data(), 65536, kStamp);
    s.emspage(12);
}

std::uint8_t dacAt(const SceneFixture& fx, int entry, int component) {
    return fx.machine.dac.table()[static_cast<std::size_t>(3 * entry + component)];
}

// Which stamp the odd lines show: each probe lies in one stamp rectangle only (buffer row y is
// display line 2y - 1 of the odd field). 0 when none shows.
int stampShown(const platform::Machine& m) {
    std::vector<std::uint8_t> pic(platform::Vga::kPixels);
    m.picture(pic.data());
    const struct { int x, y; } probes[3] = {{190, 5}, {15, 30}, {250, 80}};
    int shown = 0;
    for (int n = 0; n < 3; ++n)
        if (pic[static_cast<std::size_t>(320 * (2 * probes[n].y - 1) + probes[n].x)] == kStamp)
            shown = shown * 10 + n + 1;
    return shown;
}

TEST(Kellik, ConstantPaletteHoldsTheQuotedEntries) {
    const struct {
        int entry, r, g, b;
    } quoted[] = {{24, 2, 0, 0},     {48, 1, 6, 14},    {100, 11, 13, 23},
                  {128, 32, 11, 18}, {200, 53, 29, 10}, {223, 34, 44, 58}};
    for (const auto& q : quoted) {
        EXPECT_EQ(pal[3 * q.entry], q.r) << q.entry;
        EXPECT_EQ(pal[3 * q.entry + 1], q.g) << q.entry;
        EXPECT_EQ(pal[3 * q.entry + 2], q.b) << q.entry;
    }
    for (int i = 0; i < 24 * 3; ++i) EXPECT_EQ(pal[i], 0) << i;
    for (std::uint8_t v : pal) EXPECT_LE(v, 63);
}

struct LookupCase {
    std::uint16_t c;
    std::uint8_t a, b;
    std::uint16_t o;
};

// Runs `frames` frames with the map byte pairs (a, b) at bytes c, c + 1 and checks that byte c
// of the warped layer took byte o of the glow buffer. Row 0 and row 199 of the warped layer are
// not smoothed, so they keep the looked-up bytes.
void checkLookup(SceneFixture& fx, int frames, const std::vector<LookupCase>& cases) {
    kurttuLeft(fx);
    auto& s = fx.show;
    s.emspage(8);
    for (const auto& k : cases) {
        s.emmpage[k.c] = k.a;
        if (k.c < 63999) s.emmpage[static_cast<std::uint16_t>(k.c + 1)] = k.b;
    }
    s.vs2[64000] = 7;
    s.emspage(12);

    // The glow buffer is cleared at the start; give it varied bytes before each frame's lines,
    // smoothing and lookup, so every looked-up offset shows which byte was taken.
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        for (std::uint32_t o = 0; o < 64000; ++o)
            s.vs[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(2 + (o * 7) % 241);
    };
    std::vector<Step> script(static_cast<std::size_t>(frames - 1), Step{14, 0});
    script.push_back({19, 0});
    fx.playScript(script);
    s.kellik();
    ASSERT_EQ(s.xx, -4 * frames);
    ASSERT_EQ(s.yy, 5 * frames);
    for (const auto& k : cases) EXPECT_EQ(s.vs3[k.c], s.vs[k.o]) << "c " << k.c;
}

TEST(Kellik, LookupScrollsAndFoldsOnce) {
    {
        // First frame: xx = -4, yy = 5, so o = (a - 4) 320 + b + 5 modulo 65,536, less 64,000
        // once if it is at least 64,000.
        SceneFixture fx;
        fx.startMachine();
        checkLookup(fx, 1,
                    {
                        {10, 10, 20, 1945},      // plain
                        {20, 0, 0, 261},         // negative: 64,261 after the wrap, then folded
                        {30, 204, 0, 5},         // 64,005 folded
                        {40, 203, 250, 63935},   // just below the fold
                        {50, 255, 255, 15044},   // 80,580 wraps to 15,044
                        {63999, 100, 7, 30732},  // b is byte 64,000, in the map's margin
                    });
        auto& s = fx.show;
        EXPECT_NE(s.vs3[20], s.vs[64261]);  // not the margin byte the unfolded offset would read
        EXPECT_EQ(s.vs3[0], 77);            // byte 0 is never looked up
        EXPECT_EQ(s.ve, 23);                // one step up in the frame with d = 0

        // The colours of the set-up: red and green of pal on 0..223, two grey ramps above.
        for (int i = 0; i <= 255; ++i) {
            const int grey = i >= 240 ? 4 * (i - 240) : 4 * (i - 224);
            EXPECT_EQ(dacAt(fx, i, 0), i < 224 ? pal[3 * i] : grey) << i;
            EXPECT_EQ(dacAt(fx, i, 1), i < 224 ? pal[3 * i + 1] : grey) << i;
            EXPECT_EQ(dacAt(fx, i, 2), i < 224 ? 0 : grey) << i;
        }
    }
    {
        // Frame 13: xx = -52, yy = 65; (251 - 52) 320 + 255 + 65 is exactly 64,000, folded to 0.
        SceneFixture fx;
        fx.startMachine();
        checkLookup(fx, 13, {{60, 251, 255, 0}});
    }
}

TEST(Kellik, CueOnRow3BlacksOutGreysThatFadeBackAndColour240StaysBlack) {
    SceneFixture fx;
    fx.startMachine();
    kurttuLeft(fx);
    std::vector<std::int16_t> stage;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) { stage.push_back(fx.show.tovri); };
    fx.playScript({{15, 0}, {15, 1}, {15, 2}, {15, 3}, {15, 4}, {15, 5}, {19, 0}});
    fx.show.kellik();
    stage.push_back(fx.show.tovri);
    // stage[k]: after frame k. Position 15 on entry: the cue waits for row 3 (frame 4).
    EXPECT_EQ(stage, (std::vector<std::int16_t>{0, 0, 0, 0, 1, 1, 1, 1}));

    // Black in frame 4, then four steps of 1 toward the ramps (frames 4 to 7).
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(dacAt(fx, 224, k), 0);
        EXPECT_EQ(dacAt(fx, 225, k), 4);
        EXPECT_EQ(dacAt(fx, 239, k), 4);
        EXPECT_EQ(dacAt(fx, 240, k), 0);  // in both ranges: 0 in the target, stays 0
        EXPECT_EQ(dacAt(fx, 241, k), 4);  // never blacked out
    }
    EXPECT_EQ(fx.show.palr[240], 0);
    EXPECT_EQ(fx.show.palr[239], 60);
    EXPECT_EQ(stampShown(fx.machine), 1);
}

TEST(Kellik, SkippedPositionDelaysTheStagesAndTheStamps) {
    SceneFixture fx;
    fx.startMachine();
    kurttuLeft(fx);
    std::vector<std::int16_t> stage;
    std::vector<int> stamp;
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        stage.push_back(fx.show.tovri);
        stamp.push_back(stampShown(m));
    };
    // Position 16 never plays: its cue does not fire, and position 17's cue, which compares
    // with 3, fires on two frames in a row.
    fx.playScript({{14, 0}, {15, 3}, {15, 4}, {17, 0}, {17, 3}, {17, 4}, {17, 5}, {18, 3}, {18, 4}, {19, 0}});
    fx.show.kellik();
    stage.push_back(fx.show.tovri);
    stamp.push_back(stampShown(fx.machine));

    EXPECT_EQ(stage, (std::vector<std::int16_t>{0, 0, 1, 1, 1, 2, 3, 3, 4, 4, 4}));
    // What the odd lines show after each frame (before frame 1: nothing presented yet).
    EXPECT_EQ(stamp, (std::vector<int>{0, 0, 1, 1, 1, 2, 3, 3, 0, 0, 0}));
}

}  // namespace
