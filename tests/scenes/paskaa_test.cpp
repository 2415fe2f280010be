#include <gtest/gtest.h>

#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

std::uint32_t draw(std::uint32_t& seed, std::uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
}

// The generator after `rays` rays (two draws each) and one kolorkilor (three draws, repeated
// while all three deltas are equal).
std::uint32_t seedAfterFrame(std::uint32_t seed, int rays) {
    for (int n = 0; n < 2 * rays; ++n) draw(seed, 5);
    for (;;) {
        const auto r = draw(seed, 3), g = draw(seed, 3), b = draw(seed, 3);
        if (!(r == g && g == b)) return seed;
    }
}

// The first frame draws e + 157 rays from the centre (155, 71); each raises a pixel of vs3
// below 66 by 1 + e div 8, never in columns 0, 1, 318, 319 or row 0. The top of vs4 is that
// frame's light before any smoothing.
TEST(Paskaa, FirstFrameDrawsEPlus157RaysWithinTheLineLimits) {
    struct Case {
        std::int16_t e;  // what the previous frame left
        int rays;
        std::uint8_t centre;
    };
    const Case cases[] = {{0, 157, 66}, {1, 158, 66}, {24, 181, 68}, {400, 557, 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        SceneFixture fx;
        fx.startMachine();
        fx.show.e = c.e;
        fx.show.RandSeed = 12345;  // reseeded at set-up
        std::vector<std::uint32_t> seeds;
        std::vector<std::uint8_t> top;
        fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
            seeds.push_back(fx.show.RandSeed);
            if (seeds.size() == 2) top.assign(fx.show.vs4.data(), fx.show.vs4.data() + 101 * 320);
        };
        fx.playScript({{25, 0}, {26, 0}, {26, 1}});
        fx.show.paskaa();
        EXPECT_EQ(fx.refreshes(), 2u);
        ASSERT_EQ(seeds.size(), 2u);
        EXPECT_EQ(seeds[0], 20000u);
        EXPECT_EQ(seeds[1], seedAfterFrame(20000, c.rays));
        EXPECT_EQ(top[71 * 320 + 155], c.centre);
        bool edgeLit = false, innerLit = false;
        for (int row = 0; row <= 100; ++row)
            for (int col : {0, 1, 318, 319}) edgeLit |= top[320 * row + col] != 0;
        for (int col = 0; col < 320; ++col) edgeLit |= top[col] != 0;
        for (int row = 1; row <= 100; ++row) innerLit |= top[320 * row + 2] != 0 || top[320 * row + 317] != 0;
        EXPECT_FALSE(edgeLit);
        EXPECT_EQ(innerLit, c.e == 400);  // only the big burst reaches the side limits
    }
}

// The burst size follows the sine (at least 1), and in position 25 from row 48 on it swells
// by 6 x row. Entry k is the size after frame k - 1.
TEST(Paskaa, BurstSwellsInPosition25FromRow48) {
    SceneFixture fx;
    fx.startMachine();
    std::vector<std::int16_t> sizes;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) { sizes.push_back(fx.show.e); };
    fx.playScript({{24, 63}, {25, 47}, {25, 48}, {25, 63}, {26, 0}, {26, 1}});
    fx.show.paskaa();
    EXPECT_EQ(fx.refreshes(), 5u);
    // 20 + 60 sin(0.07 (h - 10)) for h = 1..4 is -15, -11, -8, -4.
    EXPECT_EQ(sizes, (std::vector<std::int16_t>{0, 1, 1, -8 + 6 * 48, -4 + 6 * 63}));
}

// The generator is reseeded at set-up, so the scene looks the same whatever came before.
TEST(Paskaa, ReseedingMakesEveryRunTheSame) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> results;
    for (std::uint32_t seed : {0u, 987654321u}) {
        SceneFixture fx;
        fx.startMachine();
        fx.show.RandSeed = seed;
        fx.playScript({{25, 0}, {25, 1}, {25, 2}, {26, 0}});
        fx.show.paskaa();
        results.emplace_back(fx.machine.screenHash(), fx.machine.dacHash());
    }
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
