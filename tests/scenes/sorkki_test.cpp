#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

std::uint32_t advance(std::uint32_t seed, int draws) {
    for (int n = 0; n < draws; ++n) seed = seed * 134775813u + 1u;
    return seed;
}

std::uint8_t at(platform::Seg s, int x, int y) { return s[static_cast<std::uint16_t>(320 * y + x)]; }

// The field adds (p >> 9) + (p >> 8) per point, where p is the low word of the product of
// the distances, made positive; the sum starts at 7 and stops at 189. Only every third
// column of every second row is written.
TEST(Sorkki, JouleFieldUsesTheLowWordOfTheProductAndSaturates) {
    struct Case {
        const char* name;
        std::uint16_t px, py;  // all four points here
        int x, y;
        int want;  // -1: not written
    };
    const Case cases[] = {
        {"column through the points", 150, 100, 150, 40, 7},
        {"row through the points", 150, 100, 30, 100, 7},
        {"near the points", 150, 100, 153, 98, 7},  // |3 x -2| = 6 adds nothing
        {"product 600", 0, 0, 30, 20, 7 + 4 * (1 + 2)},
        {"far from the points", 150, 100, 0, 0, 189},                   // 15,000 per point
        {"product wraps to -2,572", 0, 0, 318, 198, 7 + 4 * (5 + 10)},  // 62,964 as a signed word
        {"odd row is kept", 0, 0, 30, 21, -1},
        {"column between the grid", 0, 0, 31, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        std::memset(fx.show.vs.data(), 0xAB, 64000);
        fx.show.pax.fill(c.px);
        fx.show.pay.fill(c.py);
        fx.show.rr = 5;
        fx.show.joule();
        EXPECT_EQ(at(fx.show.vs, c.x, c.y), c.want < 0 ? 0xAB : c.want);
        EXPECT_EQ(fx.show.rr, 6);
    }
}

// Every frame draws 50 rays (two draws each) and advances h by 100, except the frame in which
// h wraps past 32,767: 34 rays before the wrap and 34 after, up to -32,700. A frame whose music
// row is a multiple of 16 flashes every colour white before the fade step of 5.
TEST(Sorkki, AurinkoDrawsFiftyRaysAFrameAnd68WhenHWraps) {
    struct Case {
        std::int16_t h;
        std::uint16_t row;
        int rays;
        std::int16_t hAfter;
        std::uint8_t colour;  // every component of every entry, from 20 toward a black target
    };
    const Case cases[] = {
        {0, 17, 50, 100, 15}, {32700, 17, 68, -32700, 15}, {-32700, 17, 50, -32600, 15},
        {0, 16, 50, 100, 58}, {0, 0, 50, 100, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " row " << c.row);
        SceneFixture fx;
        fx.startMachine();
        fx.playScript({{26, c.row}});
        fx.show.musicRefresh();
        for (int n = 0; n < 256; ++n) fx.machine.dac.set(n, 20, 20, 20);
        fx.show.palr.fill(0);
        fx.show.palg.fill(0);
        fx.show.palb.fill(0);
        fx.show.h = c.h;
        fx.show.RandSeed = 777;
        fx.show.aurinko();
        EXPECT_EQ(fx.show.h, c.hAfter);
        EXPECT_EQ(fx.show.RandSeed, advance(777, 2 * c.rays));
        EXPECT_FALSE(fx.show.pois);
        for (int n : {0, 100, 255}) EXPECT_EQ(fx.machine.dac.table()[3 * n + 1], c.colour) << n;
    }
}

// The fade target is picture 12's palette darkened by 15 and shifted by one entry: entry n
// holds colour n - 1, entry 0 keeps colour 0. Fixture picture 12 has colour (i + 60 + 21k)
// mod 64; entries 240..255 are the grey ramp 0..60.
TEST(Sorkki, FadeTargetIsTheDarkenedPaletteOneEntryLate) {
    SceneFixture fx;
    fx.startMachine();
    fx.playScript({{26, 63}, {28, 0}});
    fx.show.musicRefresh();
    fx.show.sorkki();
    const std::pair<int, std::array<std::uint8_t, 3>> want[] = {
        {0, {60, 17, 38}}, {1, {45, 2, 23}},    {2, {46, 3, 24}},    {240, {28, 0, 6}},
        {241, {0, 0, 0}},  {250, {21, 21, 21}}, {255, {41, 41, 41}},
    };
    for (const auto& [n, rgb] : want)
        EXPECT_EQ((std::array<std::uint8_t, 3>{fx.show.palr[n], fx.show.palg[n], fx.show.palb[n]}), rgb) << n;
}

// Stage 1 comes with the first frame of position 27, stage 2 with its first row above 31; a
// frame pastes the cut-out of the stage it starts in. Starting late at row 40 goes straight to
// stage 2, so the first cut-out is never pasted.
TEST(Sorkki, CutOutStagesFollowPosition27) {
    struct Case {
        const char* name;
        Step before;  // what the previous scene's last refresh saw
        std::vector<Step> script;
        bool first;
    };
    const Case cases[] = {
        {"in order", {26, 63}, {{27, 0}, {27, 32}, {27, 33}, {28, 0}, {28, 1}}, true},
        {"late start", {27, 40}, {{27, 41}, {28, 0}, {28, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        std::vector<Step> script{c.before};
        script.insert(script.end(), c.script.begin(), c.script.end());
        fx.playScript(script);
        fx.show.musicRefresh();
        fx.show.sorkki();
        EXPECT_EQ(fx.refreshes(), script.size() - 1);
        EXPECT_EQ(fx.show.tovri, 2);
        const auto& s = fx.show;
        bool firstPasted = true, firstEmpty = true, secondPasted = true;
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 98; ++x) {
                firstPasted &= at(s.vs5, 40 + x, 20 + y) == at(s.vs4, 5 + x, 109 + y);
                firstEmpty &= at(s.vs5, 40 + x, 20 + y) == 0;
            }
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 286; ++x) secondPasted &= at(s.vs5, 6 + x, 70 + y) == at(s.vs4, 7 + x, 20 + y);
        EXPECT_TRUE(c.first ? firstPasted : firstEmpty);
        EXPECT_TRUE(secondPasted);
    }
}

// Esc seen in the keyboard port ends the scene (the driver's ending follows), not the show.
TEST(Sorkki, ReturnsWhenTheKeyboardPortShowsEsc) {
    SceneFixture fx;
    fx.startMachine();
    fx.playScript(std::vector<Step>(5, Step{27, 0}));
    fx.show.musicRefresh();
    fx.pressEsc();
    fx.show.sorkki();
    EXPECT_EQ(fx.refreshes(), 2u);
    EXPECT_TRUE(fx.show.vs);  // the abort path would have released the buffers
}

}  // namespace
