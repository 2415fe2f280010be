#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

void fillBank(SceneFixture& fx, std::uint8_t bank, std::uint8_t value) {
    fx.show.emspage(bank);
    std::memset(fx.show.emmpage.data(), value, 65536);
}

std::uint8_t red(const SceneFixture& fx, int n) { return fx.machine.dac.table()[3 * n]; }

// Banks 13 and 11 hold plain colours 7 and 9, so a cut-out shows which bank it came from;
// bank 12 (the noise) holds 242.
void prepareBanks(SceneFixture& fx) {
    fillBank(fx, 13, 7);
    fillBank(fx, 11, 9);
    fillBank(fx, 12, 242);
}

// Entry 240's target is black, so after one fade step it reads 0 after a black cue and 60 after
// a white one (the screen also starts white). kolorkilor may move it by 1 on every third pass.
bool looksWhite(std::uint8_t v) { return v > 50; }
bool looksBlack(std::uint8_t v) { return v < 8; }

// Every test fires once, in table order, with its colour; the rows step by 8 so that each pass
// crosses one more threshold.
TEST(Tyravyo, CuesFireInOrderWithTheirColours) {
    SceneFixture fx;
    fx.startMachine();
    prepareBanks(fx);
    fx.show.ddd = 0;
    std::vector<std::pair<std::int16_t, std::uint8_t>> seen;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        seen.emplace_back(fx.show.tovri, red(fx, 240));
    };
    fx.playScript({{22, 8},
                   {22, 16},
                   {22, 24},
                   {22, 32},
                   {22, 40},
                   {22, 48},
                   {22, 56},
                   {23, 0},
                   {23, 8},
                   {23, 16},
                   {23, 24},
                   {24, 0},
                   {24, 1}});
    fx.show.tyravyo();
    EXPECT_EQ(fx.refreshes(), 12u);
    const char colours[] = "bwbwbwbwwbw";
    ASSERT_EQ(seen.size(), 12u);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].first, static_cast<std::int16_t>(k));
        if (colours[k - 1] == 'w')
            EXPECT_TRUE(looksWhite(seen[k].second)) << int(seen[k].second);
        else
            EXPECT_TRUE(looksBlack(seen[k].second)) << int(seen[k].second);
    }
    EXPECT_EQ(fx.show.tovri, 11);
}

// A scene that starts late in a position fires every cue whose row has passed, in one pass;
// the last colour stays, and the cut-outs are those of the stage reached (bank 11 above 3).
// In position 23 tests 8..10 go on firing one each on the following passes.
TEST(Tyravyo, LateStartFiresThePassedCuesAtOnce) {
    struct Case {
        Step start;
        std::int16_t tovri;     // after the first pass
        bool white;             // after the first pass
        std::int16_t tovriEnd;  // after the second pass, which renders
        int cutX, cutY;         // a pixel inside the stage's last cut-out
        std::uint8_t cut;       // 7 from bank 13, 9 from bank 11
    };
    const Case cases[] = {
        {{22, 0}, 0, true, 0, 60, 20, 7},
        {{22, 20}, 2, true, 2, 85, 30, 7},
        {{22, 60}, 7, false, 7, 100, 80, 9},
        {{23, 20}, 5, false, 8, 155, 10, 9},  // tests 1, 2, 8, 9, 10, then 8, 9, 10 again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.start.pos << " row " << c.start.row);
        SceneFixture fx;
        fx.startMachine();
        prepareBanks(fx);
        fx.show.ddd = 0;
        std::vector<std::uint8_t> colour240;
        std::vector<std::int16_t> stage;
        fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
            colour240.push_back(red(fx, 240));
            stage.push_back(fx.show.tovri);
        };
        fx.playScript({c.start, c.start, {24, 0}, {24, 1}});
        fx.show.tyravyo();
        EXPECT_EQ(fx.refreshes(), 3u);
        ASSERT_GE(colour240.size(), 2u);
        EXPECT_EQ(stage[1], c.tovri);
        EXPECT_EQ(fx.show.tovri, c.tovriEnd);
        EXPECT_EQ(looksWhite(colour240[1]), c.white) << int(colour240[1]);
        EXPECT_EQ(fx.show.vs5[static_cast<std::uint16_t>(320 * c.cutY + c.cutX)], c.cut);
        EXPECT_EQ(fx.show.vs5[190 * 320 + 310], 242);  // shaken noise outside the cut-outs
    }
}

// Lines are drawn on every pass, the picture only on every second one.
TEST(Tyravyo, RendersOnEverySecondPass) {
    SceneFixture fx;
    fx.startMachine();
    fx.show.emspage(12);
    for (std::uint32_t o = 0; o < 65536; ++o) fx.show.emmpage[static_cast<std::uint16_t>(o)] = 240 + o % 5;
    std::vector<std::uint64_t> screens;
    std::vector<std::uint64_t> light;
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        screens.push_back(m.screenHash());
        light.push_back(platform::fnv1a64(fx.show.vs.data(), 64000));
    };
    std::vector<Step> script(7, Step{22, 0});
    script.push_back({24, 0});
    fx.playScript(script);
    fx.show.tyravyo();
    ASSERT_EQ(screens.size(), 8u);
    for (std::size_t k = 1; k < screens.size(); ++k) {
        SCOPED_TRACE(k);
        const bool rendered = (k - 1) % 2 == 1;  // passes 1, 3, 5 (the second, fourth, sixth)
        EXPECT_EQ(screens[k] != screens[k - 1], rendered);
        EXPECT_NE(light[k], light[k - 1]);
    }
}

// Pass 0 draws the cross lines y = 3..13; in pass 4 -dd > dr and none is drawn. Replaying the
// 19 slanted lines (and the expected cross lines) over the light buffer of the pass before
// must give exactly the light buffer after it (neither pass renders, so nothing else moves).
TEST(Tyravyo, CrossLinesRunFromMinusDdToDrAndNoneWhenEmpty) {
    SceneFixture fx;
    fx.startMachine();
    struct Snap {
        std::vector<std::uint8_t> vs;
        std::int16_t dd, dr, h, f;
        std::uint8_t ehe;
    };
    std::vector<Snap> snaps;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        const auto& s = fx.show;
        snaps.push_back({std::vector<std::uint8_t>(s.vs.data(), s.vs.data() + 64000), s.dd, s.dr, s.h, s.f, s.ehe});
    };
    std::vector<Step> script(5, Step{22, 0});
    script.push_back({24, 0});
    fx.playScript(script);
    fx.show.tyravyo();
    ASSERT_EQ(snaps.size(), 6u);

    SceneFixture replay;
    replay.startMachine();
    auto& r = replay.show;
    for (int pass : {0, 4}) {
        SCOPED_TRACE(pass);
        const Snap& before = snaps[pass];
        const Snap& after = snaps[pass + 1];
        if (pass == 0) {
            EXPECT_EQ(-after.dd, 3);
            EXPECT_EQ(after.dr, 13);
        } else {
            EXPECT_GT(-after.dd, after.dr);
        }
        std::memcpy(r.vs.data(), before.vs.data(), 64000);
        r.ehe = after.ehe;
        for (int x = 0; x <= 18; ++x)
            r.linea(static_cast<std::uint16_t>(21 * x + after.h), static_cast<std::uint16_t>(after.f),
                    static_cast<std::uint16_t>(21 * x - after.h), static_cast<std::uint16_t>(199 - after.f), 1);
        for (int y = -after.dd; y <= after.dr; ++y)
            r.linea(static_cast<std::uint16_t>(after.f), static_cast<std::uint16_t>(20 * y + after.h),
                    static_cast<std::uint16_t>(319 - after.f), static_cast<std::uint16_t>(20 * y - after.h), 1);
        EXPECT_TRUE(std::equal(after.vs.begin(), after.vs.end(), r.vs.data()));
    }
}

}  // namespace
