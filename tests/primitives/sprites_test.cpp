/*
 * Checks the show's sprite2, tsang, tsang2, tsang3 and driftWords primitives through the
 * Primitives fixture's show object and its fill, px and countNot helpers. Each case fills the
 * buffers it reads, runs one primitive, then compares single pixels, counts of changed bytes or
 * whole 64,000-byte pictures. Where shifts are checked, the margin from 64,000 to 65,535 must keep
 * its fill.
 */
#include <vector>

#include "primitives_fixture.h"

namespace {

using primtest::Primitives;

class Sprites : public Primitives {
protected:
    // A source that differs byte by byte over the whole segment.
    static void pattern(platform::Seg s) {
        // The counter is 32-bit so the loop can reach 65,536 and stop. Adding o / 256 keeps
        // offsets 256 apart from matching: offset 0 holds 1 and offset 256 holds 2.
        for (std::uint32_t o = 0; o < 65536; ++o)
            s[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o * 13 + o / 256 + 1);
    }
};

// Each case puts a little-endian source word and the destination word at the same offset, and
// expects their clamped sum at the destination corner. 30 + 20 gives 50. 30 + 40 = 70 clamps to
// 65. Source bytes 0, 1 form 256, which clamps to 65. 1 + 0xFFFF wraps to 0, under the clamp. A
// zero word leaves the 77.
TEST_F(Sprites, Sprite2TestsWordsAndAddsTheDestinationAtTheSourceOffset) {
    struct Case {
        const char* name;
        std::uint8_t src, srcRight;      // source pixel (0, 0) and its right neighbour
        std::uint8_t under, underRight;  // destination at the source offset (0, 0), (1, 0)
        std::uint8_t expected;           // destination pixel at the destination corner
    };
    const std::vector<Case> cases = {
        {"30 over 20", 30, 0, 20, 0, 50},
        {"30 over 40 is clamped", 30, 0, 40, 0, 65},
        {"0 with a lit neighbour is not transparent", 0, 1, 0, 0, 65},
        {"0 with a dark neighbour is transparent", 0, 0, 60, 0, 77},
        {"word sum over 65,535 wraps before the clamp", 1, 0, 0xFF, 0xFF, 0},
    };
    for (const auto& c : cases) {
        fill(show.vs, 0);
        fill(show.vs2, 0);
        px(show.vs, 0, 0) = c.src;
        px(show.vs, 1, 0) = c.srcRight;
        px(show.vs2, 0, 0) = c.under;
        px(show.vs2, 1, 0) = c.underRight;
        px(show.vs2, 100, 50) = 77;  // what the destination pixel held
        show.sprite2(0, 0, 0, 1, 1, 100, 50, show.vs, show.vs2);
        EXPECT_EQ(px(show.vs2, 100, 50), c.expected) << c.name;
    }
}

// Only the block's last column has a lit right neighbour. Source (9, 3) forms the word 0x0900 with
// the 9 at (10, 3), so destination (59, 63) becomes 65 and the other 79 pixels stay 0.
TEST_F(Sprites, Sprite2ZeroBlockChangesOnlyItsLastColumnBesideLitPixels) {
    fill(show.vs, 0);
    px(show.vs, 10, 3) = 9;  // just right of the 10 x 8 block, on its row 3
    fill(show.vs2, 0);
    show.sprite2(0, 0, 0, 10, 8, 50, 60, show.vs, show.vs2);
    EXPECT_EQ(countNot(show.vs2, 0), 1);
    EXPECT_EQ(px(show.vs2, 59, 63), 65);
}

// Every source word is 0x0505, over the clamp, so each of the 80 written pixels becomes 65. The
// block starts at offset 197 * 320 + 317 = 63,357.
TEST_F(Sprites, Sprite2OffsetsWrapAtTheEndOfTheSegment) {
    fill(show.vs, 5);
    fill(show.vs2, 0);
    show.sprite2(0, 0, 0, 10, 8, 317, 197, show.vs, show.vs2);
    // Row 197: columns 317..319 and then the first seven of row 198; the last row (204) lies
    // past offset 65,535 and lands at the start of the buffer.
    EXPECT_EQ(px(show.vs2, 317, 197), 65);
    EXPECT_EQ(px(show.vs2, 6, 198), 65);
    // Row 199 of the destination starts at 199 * 320 + 317 = 63,997, so its fourth byte is offset
    // 64,000.
    EXPECT_EQ(show.vs2[64000], 65) << "the block's row 2 runs into the margin";
    EXPECT_EQ(show.vs2[61], 65) << "row 204, column 317 wraps to offset 61";
    EXPECT_EQ(show.vs2[70], 65) << "row 204, column 326 wraps to offset 70";
    EXPECT_EQ(countNot(show.vs2, 0), 80);
}

// Each range maps destination bytes dstFrom..dstTo onto source bytes from srcFrom on. With kohta
// 320, bytes 0..63,678 come from 320..63,998. The wrapped part starts at 63,679 rather than
// 63,680, so source 63,999 is never copied. Kohta 63,999 gives a plain copy.
TEST_F(Sprites, Tsang3FoldsTheWrappedPartOneByteEarly) {
    struct Range {
        int dstFrom, dstTo, srcFrom;
    };
    struct Case {
        std::uint16_t kohta;
        std::vector<Range> ranges;
    };
    const std::vector<Case> cases = {
        {320, {{0, 63678, 320}, {63679, 63999, 0}}},
        {63999, {{0, 63999, 0}}},
        {0, {{0, 63998, 0}, {63999, 63999, 0}}},
        {1, {{0, 63997, 1}, {63998, 63999, 0}}},
        {1234, {{0, 64000 - 1234 - 2, 1234}, {64000 - 1234 - 1, 63999, 0}}},
    };
    // Filled once for all cases, so tsang3 must leave vs3 as it found it.
    pattern(show.vs3);
    for (const auto& c : cases) {
        fill(show.vs4, 0xAA);
        show.tsang3(c.kohta, show.vs3, show.vs4);
        for (const auto& r : c.ranges)
            for (int j = r.dstFrom; j <= r.dstTo; ++j)
                ASSERT_EQ(show.vs4[static_cast<std::uint16_t>(j)],
                          show.vs3[static_cast<std::uint16_t>(r.srcFrom + j - r.dstFrom)])
                    << "kohta " << c.kohta << ", byte " << j;
        for (std::uint32_t o = 64000; o < 65536; ++o)
            ASSERT_EQ(show.vs4[static_cast<std::uint16_t>(o)], 0xAA) << "kohta " << c.kohta << ": margin written";
    }
}

// Same fold as tsang3 with kohta 320: the wrapped part starts at 63,679 with byte 0 and ends at
// 63,999 with byte 320 again.
TEST_F(Sprites, TsangShiftsTheMappedBankIntoVs5) {
    pattern(show.emmpage);
    show.tsang(320);
    EXPECT_EQ(show.vs5[0], show.emmpage[320]);
    EXPECT_EQ(show.vs5[63679], show.emmpage[0]);
    EXPECT_EQ(show.vs5[63999], show.emmpage[320]);
}

// Shift 1536 is the largest whose last read, 63,999 + 1536 = 65,535, stays inside the segment.
// Shifts 1537 and 2000 leave vs5 alone, and so does -1, which reads as 65,535.
TEST_F(Sprites, Tsang2ShiftsIntoTheMarginOrLeavesVs5Alone) {
    pattern(show.vs4);
    for (std::int16_t kohta :
         {std::int16_t{1}, std::int16_t{1536}, std::int16_t{1537}, std::int16_t{2000}, std::int16_t{-1}}) {
        fill(show.vs5, 0xAA);
        show.tsang2(kohta);
        const auto shift = static_cast<std::uint16_t>(kohta);
        if (shift <= 1536) {
            for (std::uint32_t j = 0; j < 64000; ++j)
                ASSERT_EQ(show.vs5[static_cast<std::uint16_t>(j)], show.vs4[static_cast<std::uint16_t>(j + shift)])
                    << "kohta " << kohta << ", byte " << j;
            for (std::uint32_t o = 64000; o < 65536; ++o)
                ASSERT_EQ(show.vs5[static_cast<std::uint16_t>(o)], 0xAA) << "kohta " << kohta << ": margin written";
        } else {
            EXPECT_EQ(countNot(show.vs5, 0xAA), 0) << "kohta " << kohta;
        }
    }
}

// The reference adds even or odd, by the parity of n, to the word at each byte n in turn. Step n
// therefore reads byte n as step n - 1 left it, and driftWords must give the same 65,536 bytes.
TEST(DriftWords, SameAsOverlappingWordAdditionsOneAfterAnother) {
    // Small steps both ways, as the scenes drift their maps, and large ones whose high bytes
    // carry and borrow on their own.
    const struct {
        std::uint16_t even, odd;
    } cases[] = {{4, 3}, {0xFFFE, 2}, {1, 0xFFFF}, {0xFFFF, 0xFFFF}, {0x80FF, 0x7F01}, {0, 0}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> expected(65536), got(65536);
        for (std::uint32_t o = 0; o < expected.size(); ++o)
            expected[o] = static_cast<std::uint8_t>(o % 7 == 0 ? 0xFF : o * 37 + o / 300);
        got = expected;
        for (std::uint32_t n = 0; n < 64000; ++n) {
            const auto word =
                static_cast<std::uint16_t>(expected[n] + 256 * expected[n + 1] + (n % 2 ? c.odd : c.even));
            expected[n] = static_cast<std::uint8_t>(word);
            expected[n + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        demo33::Show::driftWords(got.data(), 64000, c.even, c.odd);
        EXPECT_EQ(got, expected) << c.even << ", " << c.odd;
    }
}

}  // namespace
