#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/dac.h"
#include "platform/vga.h"

namespace {

using platform::Dac;
using platform::Vga;

TEST(Dac, StoresSixBitsAndAdvancesTheWriteIndexAfterThreeComponents) {
    Dac dac;
    dac.out(Dac::kWriteIndex, 254);
    const std::uint8_t values[] = {0xFF, 64, 63, 1, 2, 3, 10, 20, 30};
    for (std::uint8_t v : values) dac.out(Dac::kData, v);
    const auto& t = dac.table();
    // 254 gets the low six bits; 255 next; the index then wraps to entry 0.
    EXPECT_EQ(t[254 * 3 + 0], 63);
    EXPECT_EQ(t[254 * 3 + 1], 0);
    EXPECT_EQ(t[254 * 3 + 2], 63);
    EXPECT_EQ(t[255 * 3 + 0], 1);
    EXPECT_EQ(t[255 * 3 + 2], 3);
    EXPECT_EQ(t[0], 10);
    EXPECT_EQ(t[2], 30);
}

TEST(Dac, ReadIndexAdvancesOnItsOwnAndRestartsWhenWritten) {
    Dac dac;
    for (int i = 0; i < 256; ++i)
        dac.set(i, static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i + 1) & 63),
                static_cast<std::uint8_t>((i + 2) & 63));
    dac.out(Dac::kReadIndex, 10);
    dac.in(Dac::kData);  // red of 10, then a new read index restarts at red
    dac.out(Dac::kReadIndex, 40);
    std::vector<std::uint8_t> got;
    for (int k = 0; k < 6; ++k) got.push_back(dac.in(Dac::kData));
    EXPECT_EQ(got, (std::vector<std::uint8_t>{40, 41, 42, 41, 42, 43}));

    // Writing through the write index does not disturb the read position.
    dac.out(Dac::kWriteIndex, 0);
    dac.out(Dac::kData, 5);
    EXPECT_EQ(dac.in(Dac::kData), 42);  // red of entry 42
}

// A picture filled through the CPU write path in mode 13h: pixel n lands in plane n mod 4.
TEST(Vga, Mode13hShowsEachRowOnTwoLinesAndHonoursTheMapMask) {
    Dac dac;
    Vga vga(dac);
    vga.setMode(0x13);
    EXPECT_EQ(vga.display(), Vga::Display::Graphics200);
    vga.write(static_cast<std::uint16_t>(7 * 320 + 5), 99);
    vga.seqWrite(0x02, 0x0E);  // plane 0 off: pixel 8 (plane 0) is not written, 9 is
    vga.write(7 * 320 + 8, 50);
    vga.write(7 * 320 + 9, 51);
    std::vector<std::uint8_t> pic(Vga::kPixels);
    vga.picture(pic.data());
    EXPECT_EQ(pic[14 * 320 + 5], 99);
    EXPECT_EQ(pic[15 * 320 + 5], 99);
    EXPECT_EQ(pic[14 * 320 + 8], 0);
    EXPECT_EQ(pic[15 * 320 + 9], 51);
}

TEST(Vga, UnchainedWritesReachEveryEnabledPlane) {
    Dac dac;
    Vga vga(dac);
    vga.setMode(0x13);
    vga.seqWrite(0x04, 0x06);   // chain-4 off
    vga.crtcWrite(0x09, 0x40);  // one scan line per row
    EXPECT_EQ(vga.display(), Vga::Display::Graphics400);
    vga.seqWrite(0x02, 0x05);   // planes 0 and 2
    vga.write(3 * 80 + 2, 77);  // line 3, columns 8..11
    std::vector<std::uint8_t> pic(Vga::kPixels);
    vga.picture(pic.data());
    EXPECT_EQ(pic[3 * 320 + 8], 77);
    EXPECT_EQ(pic[3 * 320 + 9], 0);
    EXPECT_EQ(pic[3 * 320 + 10], 77);
    EXPECT_EQ(pic[3 * 320 + 11], 0);
    EXPECT_EQ(vga.mapMask(), 0x05);
}

TEST(Vga, ModeSetClearsVideoMemoryAndTextShowsBlack) {
    Dac dac;
    Vga vga(dac);
    vga.setMode(0x13);
    vga.write(0, 5);
    vga.setMode(0x03);
    EXPECT_EQ(vga.biosMode(), 0x03);
    EXPECT_EQ(vga.display(), Vga::Display::Text);
    std::vector<std::uint8_t> pic(Vga::kPixels, 1);
    vga.picture(pic.data());
    EXPECT_EQ(std::count(pic.begin(), pic.end(), 0), Vga::kPixels);
    vga.setMode(0x13);
    EXPECT_EQ(vga.plane(0, 0), 0);
}

}  // namespace
