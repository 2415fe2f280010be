#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

void fillBank(SceneFixture& fx, std::uint8_t bank, std::uint8_t even, std::uint8_t odd) {
    fx.show.emspage(bank);
    for (std::uint32_t o = 0; o < 65536; ++o) fx.show.emmpage[static_cast<std::uint16_t>(o)] = (o & 1) ? odd : even;
}

std::array<std::uint8_t, 3> dacEntry(const SceneFixture& fx, int n) {
    const auto& t = fx.machine.dac.table();
    return {t[3 * n], t[3 * n + 1], t[3 * n + 2]};
}

// The map drifts by word additions: a borrow or carry runs into the next byte, and the carry
// out of the last map byte is dropped so the margin keeps what it holds.
TEST(Arkipaiva, MapDriftCarriesThroughBytesAndStopsAtThePictureEnd) {
    struct Case {
        const char* name;
        std::int16_t yBefore;       // the y the previous scene left
        std::uint8_t byte63999;     // map byte at 63,999 (all others 0)
        std::int16_t x, y;          // drift of the frame
        std::uint8_t even, odd;     // map bytes 0..63,997 afterwards
        std::uint8_t last0, last1;  // map bytes 63,998 and 63,999 afterwards
    };
    const Case cases[] = {
        // x = -1: every even byte 0 -> 255 and its odd neighbour borrows 1 before y = -10 is added.
        {"borrow", -11, 0x00, -1, -10, 0xFF, 0xF5, 0xFF, 0xF5},
        // x = 1, y = 12: F8h + 12 at byte 63,999 would carry into the margin.
        {"carry at the end", 11, 0xF8, 1, 12, 0x01, 0x0C, 0x01, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        fillBank(fx, 10, 0, 0);
        fx.show.emmpage[63999] = c.byte63999;
        fx.show.vs2[64000] = 0x77;
        fx.show.y = c.yBefore;
        fx.playScript({{22, 0}});
        fx.show.arkipaiva();
        EXPECT_EQ(fx.show.x, c.x);
        EXPECT_EQ(fx.show.y, c.y);
        for (std::uint16_t o : {0, 2, 1000, 63996}) {
            EXPECT_EQ(fx.show.vs2[o], c.even) << o;
            EXPECT_EQ(fx.show.vs2[static_cast<std::uint16_t>(o + 1)], c.odd) << o + 1;
        }
        EXPECT_EQ(fx.show.vs2[63998], c.last0);
        EXPECT_EQ(fx.show.vs2[63999], c.last1);
        EXPECT_EQ(fx.show.vs2[64000], 0x77);
    }
}

// Rows scrolled past the bottom come back from the top instead of reading the margin of vs.
TEST(Arkipaiva, LookupFoldsRowsPastTheBottomBackIntoThePicture) {
    SceneFixture fx;
    fx.startMachine();
    fillBank(fx, 10, 92, 16);  // with xx = 108 every lookup lands at 64,016
    std::memset(fx.show.vs.data() + 64000, 200, 1536);
    fx.show.dd = 0;
    fx.playScript({{22, 0}});
    fx.show.arkipaiva();
    ASSERT_EQ(fx.show.xx, 108);
    // vs[16] is black, so the picture is black apart from the mask's darkening (at most 20 / 4).
    const std::uint8_t* v3 = fx.show.vs3.data();
    EXPECT_LE(*std::max_element(v3, v3 + 64000), 5);
}

// The first cut-out until row 3 of position 20, then the second one, with colours 224..240
// starting again from black.
TEST(Arkipaiva, CutOutSwitchesAtRowThreeOfPositionTwenty) {
    SceneFixture fx;
    fx.startMachine();
    fillBank(fx, 9, 9, 9);
    struct Seen {
        std::int16_t tovri;
        std::uint8_t first, second, colour230;
    };
    std::vector<Seen> seen;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        seen.push_back({fx.show.tovri, fx.show.vs5[20 * 320 + 85], fx.show.vs5[90 * 320 + 240], dacEntry(fx, 230)[0]});
    };
    fx.playScript({{20, 0}, {20, 1}, {20, 2}, {20, 3}, {20, 4}, {22, 0}, {22, 1}});
    fx.show.arkipaiva();
    EXPECT_EQ(fx.refreshes(), 6u);  // the frame that first sees position 22 is the last
    // Entry k is the state after frame k - 1. Colour 230 fades toward 24 by 3 a frame.
    const std::vector<std::array<int, 4>> want = {{0, 0, 0, 0}, {0, 9, 0, 3}, {0, 9, 0, 6},
                                                  {0, 9, 0, 9}, {1, 0, 9, 0}, {1, 0, 9, 3}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].tovri, want[k][0]);
        EXPECT_EQ(seen[k].first, want[k][1]);
        EXPECT_EQ(seen[k].second, want[k][2]);
        EXPECT_EQ(seen[k].colour230, want[k][3]);
    }
}

// The fade target: picture 10's colours brightened, a grey ramp at 224..239 and white at 240,
// which the fade reaches and keeps.
TEST(Arkipaiva, PaletteSettlesOnTheBrightenedPictureWithWhiteAt240) {
    SceneFixture fx;
    fx.startMachine();
    std::vector<Step> script(25, Step{21, 0});
    script.push_back({22, 0});
    fx.playScript(script);
    fx.show.arkipaiva();
    // Fixture picture 10 has colour (i + 50 + 21k) mod 64; entry 0 is not brightened.
    const std::pair<int, std::array<std::uint8_t, 3>> want[] = {
        {0, {50, 7, 28}},    {5, {63, 18, 45}},   {224, {0, 0, 0}},    {230, {24, 24, 24}},
        {239, {60, 60, 60}}, {240, {63, 63, 63}}, {241, {47, 62, 25}},
    };
    for (const auto& [n, rgb] : want) {
        EXPECT_EQ(dacEntry(fx, n), rgb) << "entry " << n;
        EXPECT_EQ((std::array<std::uint8_t, 3>{fx.show.palr[n], fx.show.palg[n], fx.show.palb[n]}), rgb) << n;
    }
}

}  // namespace
