/*
 * Exercises System on a Machine. It checks the Random sequence and the seed that results from
 * starting at seed 0, and that Halt and RunError leave by throwing ExitRequest carrying their exit
 * code, with RunError's message reaching the error stream. It also checks that Real48 rounds each
 * stored value to 40 significant bits, with ties going to the even neighbour.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/machine.h"
#include "platform/real48.h"

namespace {

TEST(Random, SequenceFromSeedZero) {
    platform::Machine m;
    platform::System sys(m);
    EXPECT_EQ(sys.RandSeed, 0u);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 8; ++i) got.push_back(sys.Random(100));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 3, 86, 20, 27, 67, 31, 16}));
    // Each call advances RandSeed, so after eight calls the seed has a fixed value.
    EXPECT_EQ(sys.RandSeed, 694906232u);

    sys.RandSeed = 0;
    got.clear();
    for (int i = 0; i < 4; ++i) got.push_back(sys.Random(65536));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 2056, 56429, 13276}));
}

TEST(System, HaltAndRunErrorEndWithTheirCodes) {
    std::ostringstream console, errors;
    platform::Machine m({256, &console, &errors});
    platform::System sys(m);
    try {
        sys.Halt(0);
        // Reached only if Halt returns instead of throwing.
        FAIL();
    } catch (const platform::ExitRequest& e) {
        EXPECT_EQ(e.code, 0);
    }
    try {
        sys.RunError(100, "data.dat: disk read error");
        FAIL();
    } catch (const platform::ExitRequest& e) {
        EXPECT_EQ(e.code, 100);
    }
    EXPECT_NE(errors.str().find("data.dat: disk read error"), std::string::npos);
}

// Significant bits of a finite non-zero value: how many bits its mantissa needs.
int significantBits(long double v) {
    int exp = 0;
    // frexp leaves a magnitude in [0.5, 1). Each doubling then moves one fraction bit out, and the
    // loop counts bits until nothing remains. For example, 0.75 becomes 0.5 and then 0, which is 2
    // bits.
    long double m = std::fabs(std::frexp(v, &exp));
    int bits = 0;
    while (m != 0.0L) {
        m = m * 2.0L - std::floor(m * 2.0L);
        ++bits;
    }
    return bits;
}

TEST(Real48, StoresRoundToFortySignificantBits) {
    // 0.074 = 0.592 * 2^-3: the stored value is the nearest multiple of 2^-43,
    // round(0.074 * 2^43) = 650910883643 (0.074 * 2^43 = 650910883643.392).
    const platform::Real48 re = 0.074L;
    EXPECT_EQ(static_cast<long double>(re), std::ldexp(650910883643.0L, -43));

    // Halfway cases go to the even neighbour (ulp of [1, 2) is 2^-39).
    EXPECT_EQ(static_cast<long double>(platform::Real48(1.0L + std::ldexp(1.0L, -40))), 1.0L);
    // 1 + 3 * 2^-40 lies halfway between 1 + 2^-39 and 1 + 2^-38, and the even neighbour is the
    // latter.
    EXPECT_EQ(static_cast<long double>(platform::Real48(1.0L + std::ldexp(3.0L, -40))), 1.0L + std::ldexp(1.0L, -38));
    EXPECT_EQ(static_cast<long double>(platform::Real48(0.0L)), 0.0L);
}

TEST(Real48, EachStepOfMinusPointZeroZeroZeroFiveIsRoundedOnStore) {
    platform::Real48 re = 0.074L;
    for (int step = 1; step <= 140; ++step) {
        const long double exact = static_cast<long double>(re) - 0.0005L;  // in extended precision
        re = static_cast<long double>(re) - 0.0005L;
        const long double stored = re;
        int exp = 0;
        std::frexp(exact, &exp);
        // The exponent comes from frexp, so an ulp with 40 bits is 2^(exp-40), and half of it is
        // 2^(exp-41).
        EXPECT_LE(std::fabs(stored - exact), std::ldexp(1.0L, exp - 41)) << step;  // half an ulp
        EXPECT_LE(significantBits(stored), 40) << step;
    }
    // 140 steps take 0.074 to about 0.004; the rounding error stays far below a step.
    EXPECT_NEAR(static_cast<long double>(re), 0.004L, 1e-9L);
}

}  // namespace
