#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "unit_fixture.h"

namespace {

std::uint16_t at(int x, int y) { return static_cast<std::uint16_t>(y * 320 + x); }

void noise(platform::Seg s, unsigned seed, int lo = 0, int hi = 255) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    for (std::uint32_t o = 0; o < 65536; ++o) s[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(d(gen));
}

// Offsets where two buffers differ.
std::vector<std::uint32_t> changed(const std::vector<std::uint8_t>& before, platform::Seg after) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t o = 0; o < 65536; ++o)
        if (before[o] != after[static_cast<std::uint16_t>(o)]) out.push_back(o);
    return out;
}

TEST(Laita2, CopiesExactlyTheRectangle) {
    vektest::Unit u;
    for (std::uint32_t o = 0; o < 65536; ++o)
        u.a[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o % 251 + 1);

    const auto blank = u.bytes(u.b);
    u.v.laita2(10, 20, 2, 1, 100, 50, u.a, u.b);
    EXPECT_EQ(changed(blank, u.b), (std::vector<std::uint32_t>{at(100, 50), at(101, 50)}));
    EXPECT_EQ(u.b[at(100, 50)], u.a[at(10, 20)]);
    EXPECT_EQ(u.b[at(101, 50)], u.a[at(11, 20)]);

    // The show's three sizes: every byte of the rectangle and nothing else.
    struct Case {
        std::uint16_t x, y, xk, yk, xn, yn;
    };
    for (const Case& c : {Case{0, 0, 98, 38, 111, 150}, Case{17, 3, 286, 60, 30, 100}, Case{152, 55, 168, 145, 0, 0}}) {
        u.v.cls(u.b);
        u.v.laita2(c.x, c.y, c.xk, c.yk, c.xn, c.yn, u.a, u.b);
        const auto diff = changed(blank, u.b);
        EXPECT_EQ(diff.size(), std::size_t{c.xk} * c.yk);
        for (int r = 0; r < c.yk; ++r)
            for (int k = 0; k < c.xk; ++k)
                ASSERT_EQ(u.b[at(c.xn + k, c.yn + r)], u.a[at(c.x + k, c.y + r)]) << c.xk << "x" << c.yk;
    }
}

TEST(Sprite, CopiesFourBytesAtATime) {
    vektest::Unit u;
    noise(u.a, 1, 1, 255);
    const auto blank = u.bytes(u.b);
    u.v.sprite(4, 4, 8, 3, 40, 10, u.a, u.b);
    EXPECT_EQ(changed(blank, u.b).size(), 24u);
    EXPECT_EQ(u.b[at(47, 12)], u.a[at(11, 6)]);
}

TEST(Mies3, SkipsTheTransparentColour) {
    vektest::Unit u;
    noise(u.b, 2);
    const auto dest = u.bytes(u.b);

    // A source made only of the transparent colour changes nothing.
    u.v.clear(u.a, 1);
    u.v.mies3(1, 0, 0, 240, 145, 33, 21, u.a, u.b);
    EXPECT_EQ(u.bytes(u.b), dest);

    // A mixed source: opaque pixels are copied, transparent ones leave the destination.
    noise(u.a, 3, 0, 3);
    for (auto blit : {&vekunit::Vekunit::mies3, &vekunit::Vekunit::mies4}) {
        for (std::uint32_t o = 0; o < 65536; ++o) u.b[static_cast<std::uint16_t>(o)] = dest[o];
        (u.v.*blit)(1, 5, 7, 31, 21, 200, 100, u.a, u.b);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= 200 && x < 231 && y >= 100 && y < 121;
                const std::uint8_t src = inside ? u.a[at(x - 195, y - 93)] : 1;
                const std::uint8_t want = src != 1 ? src : dest[at(x, y)];
                ASSERT_EQ(u.b[at(x, y)], want) << x << "," << y;
            }
    }
}

// The pass as described: new values below and to the right, old ones above and to the left.
std::vector<std::uint8_t> smoothReference(const std::vector<std::uint8_t>& old) {
    std::vector<std::uint8_t> out = old;
    auto current = [&](std::uint32_t n) { return n <= 63679 && n >= 321 ? out[n] : old[n]; };
    for (std::uint32_t o = 63679; o >= 321; --o)
        out[o] = static_cast<std::uint8_t>((old[o - 1] + current(o + 1) + old[o - 320] + current(o + 320)) / 4);
    return out;
}

TEST(Smooth2, BackwardHalfUpdatedNeighbourhood) {
    vektest::Unit u;
    // One bright pixel: worked out by hand, the pass spreads it upward and leftward only through
    // values it has already computed.
    const std::uint16_t p = at(100, 100);
    u.a[p] = 255;
    u.v.smooth2(u.a);
    EXPECT_EQ(u.a[p + 320], 63);  // its upper neighbour was still 255
    EXPECT_EQ(u.a[p + 1], 63);    // its left neighbour was still 255
    EXPECT_EQ(u.a[p + 319], 15);  // right neighbour p + 320 is new (63)
    EXPECT_EQ(u.a[p], 31);        // (new 63 right + new 63 below) / 4; its own value does not count
    EXPECT_EQ(u.a[p - 1], 11);    // (new 31 right + new 15 below) / 4
    EXPECT_EQ(u.a[p - 319], 15);  // new 63 below
    EXPECT_EQ(u.a[p - 320], 11);  // (new 15 right + new 31 below) / 4
    EXPECT_EQ(u.a[p - 2], 3);     // (new 11 right + new 3 below) / 4
    EXPECT_EQ(u.a[p + 2], 0);

    // On noise the whole pass, including the wrap from column 319 to column 0 of the next row.
    noise(u.a, 4);
    const auto old = u.bytes(u.a);
    u.v.smooth2(u.a);
    const auto got = u.bytes(u.a);
    EXPECT_EQ(got, smoothReference(old));
    // Row 0, offset 320, row 199 and the margin are read, never written.
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 321, got.begin()));
    EXPECT_TRUE(std::equal(old.begin() + 63680, old.end(), got.begin() + 63680));
}

TEST(Smooth2, UniformStaysAndIsolatedPixelVanishes) {
    vektest::Unit u;
    u.v.clear(u.a, 77);
    u.v.smooth2(u.a);
    EXPECT_EQ(std::count(u.a.data(), u.a.data() + 64000, 77), 64000);

    u.v.cls(u.a);
    u.a[at(5, 199)] = 200;  // row 199 keeps its value
    u.a[at(0, 0)] = 200;    // and so does row 0
    u.v.smooth2(u.a);
    EXPECT_EQ(u.a[at(5, 199)], 200);
    EXPECT_EQ(u.a[at(0, 0)], 200);
    EXPECT_EQ(u.a[at(5, 198)], 50);  // its lower neighbour
}

TEST(Motblur, SubtractsAndStopsAtZero) {
    struct Case {
        std::uint8_t pale, value, expect;
    };
    const Case cases[] = {{0, 0, 0},  {0, 200, 200}, {1, 1, 0},     {3, 2, 0},
                          {3, 10, 7}, {9, 9, 0},     {255, 254, 0}, {255, 255, 0}};
    for (const Case& c : cases) {
        vektest::Unit u;
        u.v.clear(u.a, c.value);
        std::fill(u.a.data() + 64000, u.a.data() + 65536, 0x33);
        u.v.motblur(u.a, c.pale);
        EXPECT_EQ(std::count(u.a.data(), u.a.data() + 64000, c.expect), 64000) << int(c.pale) << " " << int(c.value);
        EXPECT_EQ(u.a[64000], 0x33);
    }
}

}  // namespace
