#include <gtest/gtest.h>

#include <algorithm>

#include "unit_fixture.h"

namespace {

using platform::Vga;
using vekunit::SegA000;

// Distinct, never-zero, never-FFh values for row y, column x of buffer `which`.
std::uint8_t pattern(int which, int y, int x) {
    return static_cast<std::uint8_t>(1 + (y * 7 + x * 3 + which * 101) % 250);
}

void fill(platform::Seg s, int which) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) s[static_cast<std::uint16_t>(y * 320 + x)] = pattern(which, y, x);
}

TEST(Presentation, TwoFieldsInterleaveRowsTwoTo197) {
    vektest::Unit u;
    u.v.gfx400();
    EXPECT_EQ(u.machine.vga.display(), Vga::Display::Graphics400);
    fill(u.a, 0);
    fill(u.b, 1);
    const auto before = u.bytes(u.a);
    u.v.flip400b(u.a, SegA000, 0);
    u.v.flip400b(u.b, SegA000, 1);
    EXPECT_EQ(u.bytes(u.a), before);  // the source is only read
    EXPECT_EQ(u.machine.vga.mapMask(), 0x08);

    const auto pic = u.picture();
    auto line = [&](int l, int x) { return pic[l * 320 + x]; };
    for (int x : {0, 1, 2, 3, 4, 159, 316, 317, 318, 319}) {
        EXPECT_EQ(line(2, x), pattern(0, 2, x)) << x;
        EXPECT_EQ(line(3, x), pattern(1, 2, x)) << x;
        EXPECT_EQ(line(392, x), pattern(0, 197, x)) << x;
        EXPECT_EQ(line(393, x), pattern(1, 197, x)) << x;
    }
    for (int r = 0; r < 196; ++r)
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(line(2 + 2 * r, x), pattern(0, 2 + r, x)) << r << "," << x;
            ASSERT_EQ(line(3 + 2 * r, x), pattern(1, 2 + r, x)) << r << "," << x;
        }
    for (int l : {0, 1, 394, 395, 396, 397, 398, 399})
        for (int x = 0; x < 320; ++x) ASSERT_EQ(line(l, x), 0) << l;
}

TEST(Presentation, RowsZeroOneAnd198And199NeverShow) {
    vektest::Unit u;
    u.v.gfx400();
    fill(u.a, 0);
    u.v.flip400b(u.a, SegA000, 0);
    u.v.flip400b(u.a, SegA000, 1);
    const auto shown = u.picture();
    for (int y : {0, 1, 198, 199})
        for (int x = 0; x < 320; ++x) u.a[static_cast<std::uint16_t>(y * 320 + x)] = 0xFF;
    std::fill(u.a.data() + 64000, u.a.data() + 65536, 0xFF);  // the margin as well
    u.v.flip400b(u.a, SegA000, 0);
    u.v.flip400b(u.a, SegA000, 1);
    EXPECT_EQ(u.picture(), shown);
    // The same buffer in both fields shows each row twice.
    EXPECT_TRUE(std::equal(shown.begin() + 2 * 320, shown.begin() + 3 * 320, shown.begin() + 3 * 320));
}

TEST(Presentation, OneFieldKeepsTheOtherAndGfx400ClearsEverything) {
    vektest::Unit u;
    u.v.gfx400();
    fill(u.a, 0);
    fill(u.b, 1);
    u.v.flip400b(u.a, SegA000, 0);
    u.v.flip400b(u.a, SegA000, 1);
    u.v.flip400b(u.b, SegA000, 1);  // a frame that refreshes the odd field only
    const auto pic = u.picture();
    EXPECT_EQ(pic[100 * 320 + 10], pattern(0, 51, 10));
    EXPECT_EQ(pic[101 * 320 + 10], pattern(1, 51, 10));

    u.v.gfx400();
    const auto cleared = u.picture();
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), 0), Vga::kPixels);
}

// A field select far past the screen: the destination offset wraps at 64 KB as a 16-bit
// register does, and the writes stay inside video memory.
TEST(Presentation, DestinationOffsetWrapsInsideVideoMemory) {
    vektest::Unit u;
    u.v.gfx400();
    fill(u.a, 0);
    u.v.flip400b(u.a, SegA000, 800);  // starts at 800 * 80 + 160 = 64160
    const auto pic = u.picture();
    // Source row 11 (r = 9) lands at 64160 + 9 * 160 = 65600, that is offset 64: line 0, x 256.
    for (int x = 0; x < 64; ++x) ASSERT_EQ(pic[256 + x], pattern(0, 11, x)) << x;
    EXPECT_EQ(pic[255], 0);
    EXPECT_EQ(u.machine.vga.mapMask(), 0x08);
}

TEST(Presentation, TextModeAndBufferFills) {
    vektest::Unit u;
    u.v.gfx400();
    u.v.txt();
    EXPECT_EQ(u.machine.vga.biosMode(), 0x03);
    EXPECT_EQ(u.machine.vga.display(), Vga::Display::Text);

    // flip, cls and clear touch bytes 0..63999 only.
    fill(u.a, 0);
    std::fill(u.a.data() + 64000, u.a.data() + 65536, 0x11);
    std::fill(u.b.data() + 64000, u.b.data() + 65536, 0x22);
    u.v.flip(u.a, u.b);
    EXPECT_TRUE(std::equal(u.a.data(), u.a.data() + 64000, u.b.data()));
    EXPECT_EQ(u.b[64000], 0x22);
    EXPECT_EQ(u.b[65535], 0x22);
    u.v.clear(u.b, 9);
    EXPECT_EQ(std::count(u.b.data(), u.b.data() + 64000, 9), 64000);
    EXPECT_EQ(u.b[64000], 0x22);
    u.v.cls(u.b);
    EXPECT_EQ(std::count(u.b.data(), u.b.data() + 64000, 0), 64000);
    EXPECT_EQ(u.b[65535], 0x22);
}

}  // namespace
