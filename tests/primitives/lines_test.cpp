/*
 * Tests the show's line, blit and wobble primitives on the fixture's 64 KiB buffers, each a 320 x
 * 200 picture (64,000 bytes) followed by a margin up to offset 65,535. Each test fills or clears
 * the buffers it reads, sets the show fields the routine reads (ehe, e, ve, g, oe, ii), calls one
 * routine, then compares pixels or counts over whole buffers, so a stray write into the margin
 * also fails. Cases are tables, with a name or the values streamed into each failure.
 */
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "primitives_fixture.h"

namespace {

using primtest::Primitives;
using Point = std::pair<int, int>;

class Lines : public Primitives {
protected:
    // The pixels of vs that differ from 0, as (x, y).
    std::set<Point> lit() const {
        // Scans all 65,536 offsets, so a byte in the margin shows up as a point with y of 200 or
        // more; offset 64,000 is (0, 200).
        std::set<Point> pts;
        for (int o = 0; o < 65536; ++o)
            if (show.vs[static_cast<std::uint16_t>(o)] != 0) pts.insert({o % 320, o / 320});
        return pts;
    }
};

// Inclusive at both ends: rowSpan(50, 10, 20) is eleven points.
std::set<Point> rowSpan(int y, int x0, int x1) {
    std::set<Point> pts;
    for (int x = x0; x <= x1; ++x) pts.insert({x, y});
    return pts;
}

TEST_F(Lines, WalkVisitsEachPixelOfTheLineOnce) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        std::set<Point> expected;
    };
    const std::vector<Case> cases = {
        {"one point", 50, 50, 50, 50, {{50, 50}}},
        {"horizontal", 10, 50, 20, 50, rowSpan(50, 10, 20)},
        {"horizontal, drawn backwards", 20, 50, 10, 50, rowSpan(50, 10, 20)},
        {"vertical", 30, 10, 30, 14, {{30, 10}, {30, 11}, {30, 12}, {30, 13}, {30, 14}}},
        {"45 degrees up-left", 14, 14, 10, 10, {{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}}},
        // Error term 0 at the start: a tie steps diagonally.
        {"tie steps diagonally", 10, 10, 12, 11, {{10, 10}, {11, 11}, {12, 11}}},
        {"steep", 10, 10, 11, 13, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
    };
    // Linea adds ehe to each pixel it visits, so with 1 on a cleared buffer every visited pixel
    // becomes nonzero.
    show.ehe = 1;
    for (const auto& c : cases) {
        fill(show.vs, 0);
        show.linea(static_cast<std::uint16_t>(c.x0), static_cast<std::uint16_t>(c.y0), static_cast<std::uint16_t>(c.x1),
                   static_cast<std::uint16_t>(c.y1), 1);
        EXPECT_EQ(lit(), c.expected) << c.name;
        EXPECT_EQ(countNot(show.vs, 0), static_cast<int>(c.expected.size())) << c.name << ": a pixel visited twice";
    }
}

// The table expects lina to stop at the first pixel outside the picture, so a line starting on
// column 0 or at a negative x draws nothing and one running up to row 0 keeps rows 5 to 1. Linea
// instead skips column 0, column 319 and row 199 and draws the pixels beyond.
TEST_F(Lines, LinaEndsAtTheFirstOutsidePixelWhileTheOthersSkipIt) {
    struct Case {
        const char* name;
        bool lina;
        int x0, y0, x1, y1;
        std::set<Point> expected;
    };
    // The routines take unsigned words, so -5 reaches them wrapped, as 65,531.
    const std::uint16_t minus5 = static_cast<std::uint16_t>(-5);
    const std::vector<Case> cases = {
        {"lina leaving on the right is cut", true, 160, 100, 400, 100, rowSpan(100, 160, 318)},
        {"linea leaving on the right", false, 160, 100, 400, 100, rowSpan(100, 160, 318)},
        {"lina starting on column 0 draws nothing", true, 0, 100, 50, 100, {}},
        {"linea starting on column 0", false, 0, 100, 50, 100, rowSpan(100, 1, 50)},
        {"lina entering from a negative x draws nothing", true, minus5, 100, 5, 100, {}},
        {"linea entering from a negative x", false, minus5, 100, 5, 100, rowSpan(100, 1, 5)},
        {"lina through row 0 is cut before it", true, 20, 5, 20, 0, {{20, 5}, {20, 4}, {20, 3}, {20, 2}, {20, 1}}},
        {"linea down to row 199 skips it", false, 20, 196, 20, 199, {{20, 196}, {20, 197}, {20, 198}}},
    };
    show.ehe = 1;
    for (const auto& c : cases) {
        fill(show.vs, 0);
        fill(show.vs3, 0);
        if (c.lina) {
            show.lina(static_cast<std::uint16_t>(c.x0), static_cast<std::uint16_t>(c.y0),
                      static_cast<std::uint16_t>(c.x1), static_cast<std::uint16_t>(c.y1));
            // lit() reads vs only, so vs3 is flipped into vs first; both were cleared, so only
            // lina's pixels can turn up.
            show.flip(show.vs3, show.vs);  // lina draws into vs3
        } else {
            show.linea(static_cast<std::uint16_t>(c.x0), static_cast<std::uint16_t>(c.y0),
                       static_cast<std::uint16_t>(c.x1), static_cast<std::uint16_t>(c.y1), 1);
        }
        EXPECT_EQ(lit(), c.expected) << c.name;
    }
}

// Each routine draws a one-pixel line at (100, 100) over a known byte. Worked numbers: lina adds
// 12, but 209 + 12 would be 221 and 218 is written, as it is over 250. Linea with 20 turns 244
// into 8 (264 wrapped) yet leaves 245 as it was; lineb with 100 turns 200 into 44 and leaves 210.
TEST_F(Lines, AddAndWrapRulesOfTheFourRoutines) {
    enum Routine { Lina, Livalo, Linea, Lineb };
    struct Case {
        Routine routine;
        std::int16_t step;  // e for livalo, ehe for linea, ve for lineb
        std::uint8_t before, after;
    };
    const std::vector<Case> cases = {
        {Lina, 0, 0, 12},      {Lina, 0, 208, 220},   {Lina, 0, 209, 218},    {Lina, 0, 250, 218},
        {Livalo, 0, 10, 11},   {Livalo, 16, 65, 68},  {Livalo, 16, 66, 66},   {Livalo, 2047, 10, 10},
        {Livalo, -8, 10, 10},  // e as a word: 1 + 8191 = 8192, whose low byte adds nothing
        {Linea, 20, 100, 120}, {Linea, 20, 244, 8},   {Linea, 20, 245, 245},  {Linea, 200, 30, 230},
        {Lineb, 20, 189, 209}, {Lineb, 100, 200, 44}, {Lineb, 100, 210, 210},
    };
    for (const auto& c : cases) {
        // Lina and livalo draw into vs3, linea and lineb into vs.
        const platform::Seg target = (c.routine == Lina || c.routine == Livalo) ? show.vs3 : show.vs;
        px(target, 100, 100) = c.before;
        switch (c.routine) {
            case Lina: show.lina(100, 100, 100, 100); break;
            case Livalo:
                show.e = c.step;
                show.livalo(100, 100, 100, 100);
                break;
            case Linea:
                show.ehe = static_cast<std::uint8_t>(c.step);
                show.linea(100, 100, 100, 100, 1);
                break;
            case Lineb:
                show.ve = static_cast<std::uint8_t>(c.step);
                show.lineb(100, 100, 100, 100, 1);
                break;
        }
        EXPECT_EQ(px(target, 100, 100), c.after)
            << "routine " << c.routine << ", step " << c.step << ", from " << int(c.before);
    }
}

// Expects columns 0, 1, 318 and 319 untouched. The horizontal line fills 2 to 317 (316 pixels),
// and the vertical lines in columns 1 and 318 draw nothing at all, as the whole-buffer count of
// 316 shows.
TEST_F(Lines, LivaloKeepsOffTheTwoOuterColumnsOnEachSide) {
    show.e = 0;
    show.livalo(0, 50, 319, 50);
    show.livalo(1, 1, 1, 198);
    show.livalo(318, 1, 318, 198);
    for (int x : {0, 1, 318, 319}) EXPECT_EQ(px(show.vs3, x, 50), 0) << x;
    for (int x = 2; x <= 317; ++x) ASSERT_EQ(px(show.vs3, x, 50), 1) << x;
    EXPECT_EQ(countNot(show.vs3, 0), 316);
}

// Mies5b at (x, y) adds blob pixel (sx, sy) to vs2 at (x + sx, y + sy). Worked: (100, 50) writes
// columns 101 to 130 and rows 51 to 80, 900 pixels; (300, 190) is cut to 19 x 9; (-10, -10) to 21
// x 21.
TEST_F(Lines, Mies5bAddsTheBlockOfColumnsAndRows1To30ClippedPixelByPixel) {
    // The blob: 1 everywhere in columns/rows 1..30 of vs, a marker at (30, 1), junk in row and
    // column 0 that must not be stamped.
    fill(show.vs, 99);
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 30; ++x) px(show.vs, x, y) = 1;
    px(show.vs, 30, 1) = 2;

    struct Case {
        std::int16_t x, y;
        int x0, x1, y0, y1;  // the destination pixels expected to be written
    };
    // A rectangle with x1 below x0 stands for nothing written.
    const std::vector<Case> cases = {
        {100, 50, 101, 130, 51, 80}, {300, 190, 301, 319, 191, 199},
        {-10, -10, 0, 20, 0, 20},    {-40, 0, 0, -1, 0, -1},  // wholly off the left edge
        {0, 200, 0, -1, 0, -1},                               // wholly below the picture: the margin stays untouched
    };
    for (const auto& c : cases) {
        fill(show.vs2, 0);
        show.mies5b(c.x, c.y);
        const int w = c.x1 - c.x0 + 1, h = c.y1 - c.y0 + 1;
        // Counts the whole buffer, margin included, so a write below row 199 or through a wrapped
        // negative offset is counted too.
        EXPECT_EQ(countNot(show.vs2, 0), w > 0 && h > 0 ? w * h : 0) << c.x << "," << c.y;
        if (w > 0 && h > 0) {
            // The top-left written pixel holds the marker 2 only when it comes from source (30,
            // 1); in these cases that never happens, so 1 is expected.
            EXPECT_EQ(px(show.vs2, c.x0, c.y0), c.x + 30 == c.x0 && c.y + 1 == c.y0 ? 2 : 1);
            EXPECT_EQ(px(show.vs2, c.x1, c.y1), 1);
        }
    }
    fill(show.vs2, 0);
    show.mies5b(100, 50);
    EXPECT_EQ(px(show.vs2, 130, 51), 2) << "source (30, 1) lands at (x + 30, y + 1)";
}

// Worked numbers: 100 + 27 gives 127, while 100 + 28, 100 + 29 and 200 + 200 give 128. A
// destination of 130 with nothing added also drops to 128. Source (1, 1) lands at (11, 21) for a
// call at (10, 20).
TEST_F(Lines, Mies5bSaturatesAt128WithoutWrapping) {
    struct Case {
        std::uint8_t dest, src, after;
    };
    for (const auto& c :
         std::vector<Case>{{100, 27, 127}, {100, 28, 128}, {100, 29, 128}, {200, 200, 128}, {130, 0, 128}}) {
        px(show.vs, 1, 1) = c.src;
        px(show.vs2, 11, 21) = c.dest;
        show.mies5b(10, 20);
        EXPECT_EQ(px(show.vs2, 11, 21), c.after) << int(c.dest) << " + " << int(c.src);
    }
}

// Expects rows 100 to 199 of vs4 copied from vs3 shifted right by yys[row - 100]. The shift for
// step x is trunc(sin(0.2x + g + x) times an amplitude of x for the first ten rows and 10 after).
// g advances by 100 per call.
TEST_F(Lines, PutsiniWobblesTheLowerHalfWithGrowingAmplitude) {
    // Source: a pattern that differs byte by byte, margin included; destination: a marker.
    for (std::uint32_t o = 0; o < 65536; ++o)
        show.vs3[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o * 7 + o / 251);
    // A phase whose last row shifts right, so that row reads the margin of vs3.
    std::int32_t g0 = 0;
    while (std::trunc(std::sin(0.2L * 99 + (g0 + 99)) * 10) < 5) ++g0;
    // The loop above picks g so that yys[99] is at least 5: the last row then reads past offset
    // 64,000 into the margin of vs3, which the pattern also fills.
    show.g = g0;
    fill(show.vs4, 0xEE);
    show.putsini();

    EXPECT_EQ(show.g, g0 + 100);
    for (int x = 0; x < 100; ++x) {
        const long double amp = x < 10 ? x : 10;
        EXPECT_EQ(show.yys[x], static_cast<std::int16_t>(std::trunc(std::sin(0.2L * x + (g0 + x)) * amp))) << x;
    }
    EXPECT_GE(show.yys[99], 5);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(px(show.vs4, x, y), 0xEE) << "upper half untouched";
    EXPECT_EQ(px(show.vs4, 0, 100), 0xEE) << "column 0 of row 100 is not written";
    for (int y = 100; y < 200; ++y) {
        const int s = show.yys[y - 100];
        for (int x = 1; x < 320; ++x)
            ASSERT_EQ(px(show.vs4, x, y), show.vs3[static_cast<std::uint16_t>(320 * y + x + s)]) << x << "," << y;
        if (y > 100) {
            const int prev = show.yys[y - 101];
            // Column 0 of each row takes the previous row's shift, hence no check on row 100,
            // whose column 0 is left alone.
            EXPECT_EQ(px(show.vs4, 0, y), show.vs3[static_cast<std::uint16_t>(320 * y + prev)])
                << "column 0 carries the previous row's shift, row " << y;
        }
    }
    // Nothing may be written into the margin of vs4.
    for (std::uint32_t o = 64000; o < 65536; ++o) ASSERT_EQ(show.vs4[static_cast<std::uint16_t>(o)], 0xEE) << o;

    // The next call has moved on by 100 radians.
    const auto first = show.yys;
    // g is now g0 + 100, so the shifts differ, but the first row's amplitude is 0 whatever the
    // phase.
    show.putsini();
    EXPECT_NE(show.yys, first);
    EXPECT_EQ(show.yys[0], 0);
}

TEST_F(Lines, PuttextCopiesThroughTheMaskWithJitter) {
    fill(show.vs3, 2);
    // Values 2 to 98, never 0 or 1, so a copied byte stands out from the cleared vs4 and only the
    // case that plants a 1 has one as its source.
    for (std::uint32_t o = 0; o < 64000; ++o)
        show.vs3[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o % 97 + 2);
    struct Case {
        std::uint16_t k;  // the step whose mask byte is 1
        std::int16_t oe;
        std::uint16_t ii;
        bool sourceIsOne;  // the picture byte at p is 1: nothing is copied
    };
    for (const auto& c : std::vector<Case>{{500, 0, 0, false}, {499, 3, 2, false}, {499, 3, 2, true}}) {
        const std::uint16_t x = 3000, randi = 100;
        // Source p and mask offset q move in opposite directions with k. Worked for k = 500: p =
        // 3000 + 19000 - 500 = 21500 and q = 3000 + 100 + 500 = 3600.
        const auto p = static_cast<std::uint16_t>(x + 19000 - c.k);
        const auto q = static_cast<std::uint16_t>(x + randi + c.k);
        fill(show.emmpage, 0);
        // A single mask byte, so at most one pixel can be copied.
        show.emmpage[q] = 1;
        fill(show.vs4, 0);
        const std::uint8_t saved = show.vs3[p];
        if (c.sourceIsOne) show.vs3[p] = 1;
        show.oe = c.oe;
        show.ii = c.ii;
        show.puttext(x, randi);
        // The jitter: with oe 0 the target is p itself; otherwise p + (p & oe), written at offset
        // ii beyond it.
        const auto t = static_cast<std::uint16_t>(p + (p & static_cast<std::uint16_t>(c.oe)));
        if (c.sourceIsOne) {
            EXPECT_EQ(countNot(show.vs4, 0), 0);
        } else {
            EXPECT_EQ(countNot(show.vs4, 0), 1);
            EXPECT_EQ(show.vs4[static_cast<std::uint16_t>(t + c.ii)], show.vs3[t]) << "k " << c.k;
        }
        show.vs3[p] = saved;
    }
}

// Expects fflip to copy only pixels where x + y is even, 32,000 of the 64,000, and nothing into
// the margin.
TEST_F(Lines, FflipMergesACheckerboard) {
    fill(show.vs, 1);
    fill(show.vs2, 0);
    show.fflip(show.vs, show.vs2);
    EXPECT_EQ(px(show.vs2, 0, 0), 1);
    EXPECT_EQ(px(show.vs2, 1, 0), 0);
    EXPECT_EQ(px(show.vs2, 0, 1), 0);
    EXPECT_EQ(px(show.vs2, 1, 1), 1);
    EXPECT_EQ(px(show.vs2, 319, 199), 1);
    EXPECT_EQ(countNot(show.vs2, 0), 32000) << "half of the picture, nothing in the margin";
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(px(show.vs2, x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
}

}  // namespace
