/*
 * Tests the palette routines of Vekunit against the emulated DAC table, which holds three 6-bit
 * components per entry. setcolor writes entries and getpalette copies the table into palr, palg
 * and palb, the targets of fadetopalette. Each fade routine moves every component of an inclusive
 * index range by a bounded step. kolorkilor shifts a range by one random triple and keeps each
 * component inside 1..62.
 */
#include <gtest/gtest.h>

#include <array>

#include "unit_fixture.h"

namespace {

using Rgb = std::array<int, 3>;

// Reads red, green and blue of entry i straight from the DAC table, three bytes per entry.
Rgb dacEntry(const vektest::Unit& u, int i) {
    const auto& t = u.machine.dac.table();
    return {t[i * 3], t[i * 3 + 1], t[i * 3 + 2]};
}

// Values above 63 keep only their low six bits. For entry 200: red 200 & 63 = 8, green 55, blue
// 50.
TEST(Palette, SetcolorAndGetpaletteGoThroughTheSixBitTable) {
    vektest::Unit u;
    for (int i = 0; i < 256; ++i)
        u.v.setcolor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i / 4));
    u.v.getpalette();
    for (int i : {0, 63, 64, 200, 255}) {
        EXPECT_EQ(u.v.palr[i], i & 63) << i;
        EXPECT_EQ(u.v.palg[i], (255 - i) & 63) << i;
        EXPECT_EQ(u.v.palb[i], i / 4) << i;
    }
}

// One fade step on entry 7 from `from`; the step moves each component as the table says.
TEST(Palette, OneStepOfEachFade) {
    // Each case sets entry 7 to `from`, sets its target and takes one step.
    struct Case {
        const char* what;
        Rgb from;
        Rgb target;  // fadetopalette only
        Rgb expect;
    };
    // A step never overshoots. 10 with target 12 and step 4 stops at 12, not 14.
    const Case toPalette4[] = {
        {"2 below the target, step 4: exactly the target", {10, 0, 61}, {12, 2, 63}, {12, 2, 63}},
        {"equal stays", {30, 30, 30}, {30, 30, 30}, {30, 30, 30}},
        {"far below and above move by 4", {0, 63, 20}, {63, 0, 25}, {4, 59, 24}},
    };
    for (const Case& c : toPalette4) {
        vektest::Unit u;
        u.v.setcolor(7, c.from[0], c.from[1], c.from[2]);
        u.v.palr[7] = c.target[0], u.v.palg[7] = c.target[1], u.v.palb[7] = c.target[2];
        u.v.fadetopalette(7, 7, 4);
        EXPECT_EQ(dacEntry(u, 7), c.expect) << c.what;
    }
    {
        vektest::Unit u;  // 10 above the target, step 3: 7 above
        u.v.setcolor(7, 40, 40, 40);
        u.v.palr[7] = 30, u.v.palg[7] = 30, u.v.palb[7] = 30;
        // A component above its target comes down by the step, so 40 becomes 37.
        u.v.fadetopalette(7, 7, 3);
        EXPECT_EQ(dacEntry(u, 7), (Rgb{37, 37, 37}));
    }
    {
        vektest::Unit u;
        u.v.setcolor(7, 3, 2, 10);
        // Subtracting 3 stops at 0: 3 becomes 0, 2 becomes 0 and 10 becomes 7.
        u.v.fadetoblack(7, 7, 3);
        EXPECT_EQ(dacEntry(u, 7), (Rgb{0, 0, 7}));
    }
    {
        vektest::Unit u;
        u.v.setcolor(7, 62, 63, 0);
        // Adding 1 stops at 63: 62 becomes 63, 63 stays and 0 becomes 1.
        u.v.fadetowhite(7, 7, 1);
        EXPECT_EQ(dacEntry(u, 7), (Rgb{63, 63, 1}));
    }
}

TEST(Palette, RangesAreInclusiveAndEmptyWhenReversed) {
    vektest::Unit u;
    for (int i = 0; i < 256; ++i) u.v.setcolor(static_cast<std::uint8_t>(i), 20, 20, 20);
    const auto before = u.machine.dac.table();
    // palr, palg and palb are still zero, so any entry in the range would move, but a start above
    // the end changes nothing.
    u.v.fadetopalette(5, 4, 1);  // target is all zero, but the range is empty
    EXPECT_EQ(u.machine.dac.table(), before);

    // A one-entry range touches only entry 255.
    u.v.fadetoblack(255, 255, 1);
    EXPECT_EQ(dacEntry(u, 255), (Rgb{19, 19, 19}));
    EXPECT_EQ(dacEntry(u, 254), (Rgb{20, 20, 20}));
    EXPECT_EQ(dacEntry(u, 0), (Rgb{20, 20, 20}));

    // Entry 255 is included: it goes from 19, after the fade to black, back to 20. Entry 0 goes
    // from 20 to 21.
    u.v.fadetowhite(0, 255, 1);  // a range ending at 255 stops there (the 8-bit index would wrap)
    EXPECT_EQ(dacEntry(u, 0), (Rgb{21, 21, 21}));
    EXPECT_EQ(dacEntry(u, 255), (Rgb{20, 20, 20}));
}

// No component is more than 63 from its target, so ceil(63 / n) steps of n reach every target.
TEST(Palette, FadeToPaletteArrivesWithinCeil63OverNAndThenStays) {
    for (int n : {1, 3, 4, 5}) {
        vektest::Unit u;
        for (int i = 0; i < 256; ++i) {
            u.v.setcolor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64),
                         static_cast<std::uint8_t>(63 - i % 64), static_cast<std::uint8_t>(i % 2 ? 63 : 0));
            u.v.palr[i] = static_cast<std::uint8_t>(63 - i % 64);
            u.v.palg[i] = static_cast<std::uint8_t>((i * 5) % 64);
            u.v.palb[i] = static_cast<std::uint8_t>(i % 2 ? 0 : 63);
        }
        // For n = 4 this gives 16 calls, and 16 * 4 = 64 covers a distance of 63.
        const int calls = (63 + n - 1) / n;
        for (int k = 0; k < calls; ++k) u.v.fadetopalette(0, 255, static_cast<std::int8_t>(n));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(dacEntry(u, i), (Rgb{u.v.palr[i], u.v.palg[i], u.v.palb[i]})) << "n=" << n << " entry " << i;
        const auto settled = u.machine.dac.table();
        // Once every entry sits at its target, one more step changes nothing.
        u.v.fadetopalette(0, 255, static_cast<std::int8_t>(n));
        EXPECT_EQ(u.machine.dac.table(), settled);
    }
}

// Each test entry is built from the values list: red and green come from position i % 7 and blue
// from position (i + 3) % 7.
TEST(Palette, KolorkilorShiftsEveryEntryByOneDrawnTripleInsideOneTo62) {
    vektest::Unit u;
    // Deltas come from Random(3) - 1, red, green, blue, redrawn while all equal. From RandSeed 0
    // the first draws are (-1, -1, 1), after which RandSeed is 3698175007.
    const int values[] = {0, 1, 2, 30, 61, 62, 63};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>(values[i % 7]);
        u.v.setcolor(static_cast<std::uint8_t>(i), c, c, static_cast<std::uint8_t>(values[(i + 3) % 7]));
    }
    u.v.kolorkilor(1, 255);
    EXPECT_EQ(u.v.RandSeed, 3698175007u);
    EXPECT_EQ(dacEntry(u, 0), (Rgb{0, 0, 30}));    // outside the range
    // With the triple (-1, -1, +1), a component changes only when its new value stays inside
    // 1..62. Otherwise it keeps its old value.
    EXPECT_EQ(dacEntry(u, 1), (Rgb{1, 1, 62}));    // 1 is not lowered to 0; 61 rises to 62
    EXPECT_EQ(dacEntry(u, 2), (Rgb{1, 1, 62}));    // 2 drops to 1; 62 is not raised to 63
    EXPECT_EQ(dacEntry(u, 3), (Rgb{29, 29, 63}));  // 63 + 1 is refused
    EXPECT_EQ(dacEntry(u, 4), (Rgb{60, 60, 1}));   // 0 rises to 1
    EXPECT_EQ(dacEntry(u, 6), (Rgb{62, 62, 3}));   // 63 drops to 62

    // Over many steps no component is pushed to 0 or 63 and every entry moves by the same triple.
    for (int step = 0; step < 300; ++step) {
        const auto before = u.machine.dac.table();
        u.v.kolorkilor(0, 254);
        const auto& after = u.machine.dac.table();
        // The value 9 marks a component whose delta has not been seen yet. No real delta can be 9,
        // since every change is at most 1.
        std::array<int, 3> delta{9, 9, 9};
        for (int i = 0; i < 255; ++i)
            for (int k = 0; k < 3; ++k) {
                const int b = before[i * 3 + k], a = after[i * 3 + k];
                ASSERT_LE(std::abs(a - b), 1);
                if (a != b) {
                    ASSERT_TRUE(a > 0 && a < 63) << "entry " << i << " component " << k << ": " << b << " -> " << a;
                    // The first entry that moves in a component fixes that component's delta, and
                    // every later entry must move by the same amount.
                    if (delta[k] == 9) delta[k] = a - b;
                    ASSERT_EQ(a - b, delta[k]);
                }
            }
        // The range ends at 254, so entry 255 never changes.
        EXPECT_EQ(before[255 * 3], after[255 * 3]);
        // When all three deltas have been seen, they must not all be equal, because a triple with
        // three equal deltas is drawn again.
        if (delta[0] != 9 && delta[1] != 9 && delta[2] != 9) {
            ASSERT_FALSE(delta[0] == delta[1] && delta[1] == delta[2]);
        }
    }
}

}  // namespace
