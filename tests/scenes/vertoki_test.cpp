#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::fixturePaletteRecordColour;
using scenetest::fixturePictureColour;
using scenetest::fixturePixel;
using scenetest::SceneFixture;
using scenetest::Step;
using Dac = std::array<std::uint8_t, 768>;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

std::uint8_t bank15(std::uint32_t o) { return static_cast<std::uint8_t>(o * 5 + o / 320 + 3); }
std::uint8_t bank2(std::uint32_t o) { return static_cast<std::uint8_t>(224 + (o * 7 + o / 320) % 16); }

void fillBank(SceneFixture& fx, std::uint8_t bank, std::uint8_t (*value)(std::uint32_t)) {
    fx.show.emspage(bank);
    for (std::uint32_t o = 0; o < 64000; ++o) fx.show.emmpage[static_cast<std::uint16_t>(o)] = value(o);
}

// The state alku hands over: the point cloud and its sine table, picture 3 (raised by 41 at
// the start) in vs, picture 4 in vs3, picture 14 in vs5, vs2 and vs4 cleared, every colour
// white with the target set, bank 2 (noise 224..239) mapped. Bank 7 holds a flat 100, so
// that the rings show as they are, banks 14 and 15 patterns, bank 1 a marker.
void alkuLeft(SceneFixture& fx) {
    auto& s = fx.show;
    fx.show.emspage(7);
    std::fill_n(s.emmpage.data(), 65536, std::uint8_t{100});
    fillBank(fx, 14, [](std::uint32_t o) { return fixturePixel(8, o); });
    fillBank(fx, 15, bank15);
    fx.show.emspage(1);
    std::fill_n(s.emmpage.data(), 65536, std::uint8_t{0x11});
    fillBank(fx, 2, bank2);

    s.loadscipak(3, s.vs, 0);
    for (std::uint16_t o = 0; o <= 4000; ++o) s.vs[o] = static_cast<std::uint8_t>(s.vs[o] + 41);
    s.loadscipak(4, s.vs3, 0);
    s.loadscipak(14, s.vs5, 0);
    for (int n = 0; n < 256; ++n) {
        s.palr[n] = fixturePictureColour(3, n, 0);
        s.palg[n] = fixturePictureColour(3, n, 1);
        s.palb[n] = fixturePictureColour(3, n, 2);
        s.setcolor(static_cast<std::uint8_t>(n), 63, 63, 63);
    }
    s.pnum = 1000;
    s.re = 0.074L;
    s.scale = 760;
    s.xangle = 125;
    s.tovri = 1;
    for (int n = 0; n < 256; ++n) s.sincos[n] = static_cast<std::int16_t>(std::lround(std::sin(n * kPi / 128) * 128));
    for (int n = 1; n <= 1000; ++n) {
        s.piste[n][0] = static_cast<std::int16_t>(std::trunc(std::sin(n * 0.03L) * (n / 60 + 80)));
        s.piste[n][1] = static_cast<std::int16_t>(std::trunc(std::cos(n * 0.4L) * (n / 50 + 80)));
        s.piste[n][2] = static_cast<std::int16_t>(std::trunc(std::sin(n * 0.3L) * (n / 40 + 70)));
    }
}

// One fadetopalette step of size n from c toward t.
std::uint8_t toward(std::uint8_t c, std::uint8_t t, int n) {
    if (c > t) return static_cast<std::uint8_t>(std::max<int>(c - n, t));
    if (c < t) return static_cast<std::uint8_t>(std::min<int>(c + n, t));
    return c;
}

std::uint8_t target(const demo33::Show& s, int entry, int k) {
    return (k == 0 ? s.palr : k == 1 ? s.palg : s.palb)[entry];
}

// tovri after a frame whose record is (pos, row), when the music has played every row.
int stageAfter(Step st) {
    if (st.pos == 5) return 1 + (st.row > 23) + (st.row > 31) + (st.row > 55);
    if (st.pos == 6) return 4 + (st.row > 0) + (st.row > 23) + (st.row > 55);
    return 8;
}

TEST(Vertoki, RunsItsStagesAndFadeAndHandsOverToKilli) {
    SceneFixture fx;
    fx.startMachine();
    alkuLeft(fx);
    auto& s = fx.show;
    const auto script = SceneFixture::rows(5, 8);
    fx.playScript(script);
    struct Seen {
        std::int16_t tovri, scale;
        Dac dac;
    };
    std::vector<Seen> seen;
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        seen.push_back({s.tovri, s.scale, m.dac.table()});
    };
    s.vertoki();

    // Frames (5, 0) .. (7, 24), then the closing fade up to (8, 0).
    const std::size_t frames = 2 * 64 + 25;
    ASSERT_EQ(fx.refreshes(), frames + 39 + 1);
    EXPECT_EQ(seen[0].scale, 760);
    EXPECT_EQ(seen[1].scale, 384);
    EXPECT_EQ(seen[2].scale, 408);
    for (std::size_t k = 0; k + 1 < frames; ++k)
        ASSERT_EQ(seen[k + 1].tovri, stageAfter(script[k])) << "after frame " << k;

    // The fade stage, frames (7, 0) .. (7, 23): colours 0..150 fall by 3 a frame, 151..255
    // approach the target alku left (picture 3's colours here) by 4. Its first frame starts from the white flash of
    // cue 7.
    for (std::size_t k = 128; k < 128 + 23; ++k) {
        SCOPED_TRACE(k);
        Dac before = seen[k].dac;
        if (k == 128) before.fill(63);
        for (int n = 0; n < 256; ++n)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = before[3 * n + c];
                const std::uint8_t want = n <= 150 ? static_cast<std::uint8_t>(std::max(v - 3, 0))
                                                   : toward(v, fixturePictureColour(3, n, c), 4);
                ASSERT_EQ(seen[k + 1].dac[3 * n + c], want) << "entry " << n;
            }
    }
    EXPECT_EQ(s.cota, 24);
    EXPECT_TRUE(s.fade);
    EXPECT_TRUE(s.fade3);
    EXPECT_EQ(s.coo, 1);
    platform::Real48 re = 0.074L;
    for (int n = 0; n < 24; ++n) re = re - 0.0005L;
    EXPECT_EQ(static_cast<long double>(s.re), static_cast<long double>(re));
    EXPECT_EQ(s.tovri, 8);

    // The closing fade starts from white toward picture 5's colours, one step a pass.
    for (int n = 0; n < 256; ++n)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(seen[frames].dac[3 * n + c], toward(63, fixturePictureColour(5, n, c), 1)) << n;

    // Hand-over.
    EXPECT_EQ(s.info->pos, 8);
    for (std::uint32_t o = 0; o < 64000; ++o) {
        const auto off = static_cast<std::uint16_t>(o);
        ASSERT_EQ(s.vs[off], static_cast<std::uint8_t>(bank15(o) + 10)) << o;
        ASSERT_EQ(s.vs3[off], fixturePixel(4, o)) << o;
        ASSERT_EQ(s.vs4[off], fixturePixel(8, o)) << o;
        ASSERT_EQ(s.vs5[off], fixturePixel(14, o)) << o;
    }
    // Rings over bank 7's flat 100: none at the centre, -2 at (160, 0), +7 at (0, 0) where the
    // squared distance 35,600 wraps to -29,936.
    EXPECT_EQ(s.vs2[320 * 100 + 160], 100);
    EXPECT_EQ(s.vs2[160], 98);
    EXPECT_EQ(s.vs2[0], 107);
    // Bank 1 mapped, refilled with noise 240..247 over 64,001 bytes.
    for (std::uint32_t o = 0; o <= 64000; ++o) {
        const auto v = s.emmpage[static_cast<std::uint16_t>(o)];
        ASSERT_TRUE(v >= 240 && v <= 247) << o;
    }
    EXPECT_EQ(s.emmpage[64001], 0x11);
    // All colours black; the target is palette record 11 with a grey ramp on 240..255.
    const auto& dac = fx.machine.dac.table();
    EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](auto v) { return v == 0; }));
    for (int n = 0; n < 256; ++n)
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t want =
                n >= 240 ? static_cast<std::uint8_t>(4 * (n - 240)) : fixturePaletteRecordColour(11, n, c);
            ASSERT_EQ(target(s, n, c), want) << "entry " << n << ", component " << c;
        }
}

TEST(Vertoki, SeveralCuesInOneFrameChangeTheCutOutsFromTheNextFrame) {
    SceneFixture fx;
    fx.startMachine();
    alkuLeft(fx);
    auto& s = fx.show;
    std::fill_n(s.vs3.data(), 64000, std::uint8_t{7});  // cut-outs show as 7 over the noise
    fx.playScript({{5, 60}, {5, 61}});
    std::vector<std::vector<std::uint8_t>> layers;
    std::vector<std::int16_t> stages;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        layers.emplace_back(s.vs4.data(), s.vs4.data() + 64000);
        stages.push_back(s.tovri);
    };
    EXPECT_THROW(s.vertoki(), platform::ScriptExhausted);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(stages[1], 4) << "cues 1, 2 and 3 fired in the first frame";

    struct Rect {
        int x, y, w, h;
    };
    const auto pasted = [](const std::vector<std::uint8_t>& layer, Rect r) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (layer[static_cast<std::size_t>(320 * y + x)] != 7) return false;
        return true;
    };
    const Rect cut1{16, 5, 233, 44}, cut2{98, 49, 54, 26}, cut3{38, 79, 125, 44}, cut4{188, 99, 36, 25};
    EXPECT_TRUE(pasted(layers[0], cut1));
    EXPECT_FALSE(pasted(layers[0], cut2));
    EXPECT_FALSE(pasted(layers[0], cut3));
    EXPECT_FALSE(pasted(layers[0], cut4));
    EXPECT_FALSE(pasted(layers[1], cut1));
    EXPECT_TRUE(pasted(layers[1], cut2));
    EXPECT_TRUE(pasted(layers[1], cut3));
    EXPECT_TRUE(pasted(layers[1], cut4));
}

TEST(Vertoki, EndCueWhenTheMusicJumps) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        bool fade;
        std::int16_t tovri;
    };
    const std::vector<Case> cases = {
        // Straight to a row above 23 of position 7: fade and end cue in one frame, no fade stage.
        {"6 -> (7, 30)", {{6, 10}, {7, 30}, {7, 31}, {8, 0}}, true, 3},
        // Past position 7 altogether: the end cue still holds and the closing fade ends at once.
        {"6 -> 8", {{6, 10}, {8, 0}, {8, 1}}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        alkuLeft(fx);
        fx.playScript(c.script);
        fx.show.vertoki();
        EXPECT_EQ(fx.refreshes(), c.script.size());
        EXPECT_EQ(fx.show.fade, c.fade);
        EXPECT_TRUE(fx.show.fade3);
        EXPECT_EQ(fx.show.cota, 0);
        EXPECT_EQ(fx.show.coo, 1);
        EXPECT_EQ(fx.show.tovri, c.tovri);
        EXPECT_EQ(static_cast<long double>(fx.show.re), platform::Real48::round40(0.074L));
    }
}

TEST(Vertoki, DrotateProjectsIn16BitsWithArithmeticShifts) {
    SceneFixture fx;
    fx.startMachine();
    alkuLeft(fx);
    auto& s = fx.show;
    // The first frame's angles (127, 1, 1) and scale 760; the third and fourth points are far
    // outside the cloud, so that their products wrap at 16 bits.
    const std::vector<std::array<std::int16_t, 3>> points = {
        {2, 73, 20}, {-94, -52, -94}, {300, -300, 250}, {-250, 200, -300}, {0, -1, 0}};
    const std::vector<std::pair<std::int16_t, std::int16_t>> expected = {
        {152, -209}, {403, 234}, {-4400, 4486}, {-8407, 7078}, {157, 103}};
    s.pnum = static_cast<std::uint16_t>(points.size());
    for (std::size_t n = 0; n < points.size(); ++n) s.piste[n + 1] = points[n];
    s.cota = 21;
    s.drotate();
    EXPECT_EQ(s.xangle, 127);
    EXPECT_EQ(s.yangle, 1);
    EXPECT_EQ(s.zangle, 1);
    for (std::size_t n = 0; n < points.size(); ++n) {
        EXPECT_EQ(s.vx[n + 1], expected[n].first) << "point " << n + 1;
        EXPECT_EQ(s.vy[n + 1], expected[n].second) << "point " << n + 1;
    }
}

TEST(Vertoki, DrotateDrawsBlobsOnlyStrictlyInsideTheBounds) {
    struct Case {
        std::int16_t vx, vy;
        std::uint8_t cota;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {317, 197, 0, true},  {3, 3, 0, true},    {318, 100, 0, false}, {2, 100, 0, false},
        {100, 198, 0, false}, {100, 2, 0, false}, {160, 100, 20, true}, {160, 100, 21, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vx << "," << c.vy << " cota " << int(c.cota));
        SceneFixture fx;
        fx.startMachine();
        alkuLeft(fx);
        auto& s = fx.show;
        std::fill_n(s.vs.data(), 65536, std::uint8_t{5});
        std::fill_n(s.vs2.data(), 65536, std::uint8_t{0});
        // Angles that turn into 0 (sine 0, table cosine -128) and scale 200 put a point with
        // z = 0 at (160 - x, 100 + y).
        s.xangle = 254;
        s.yangle = 255;
        s.zangle = 255;
        s.scale = 200;
        s.pnum = 1;
        s.piste[1] = {static_cast<std::int16_t>(160 - c.vx), static_cast<std::int16_t>(c.vy - 100), 0};
        s.cota = c.cota;
        s.drotate();
        ASSERT_EQ(s.vx[1], c.vx);
        ASSERT_EQ(s.vy[1], c.vy);
        const auto* b = s.vs2.data();
        EXPECT_EQ(std::any_of(b, b + 65536, [](auto v) { return v != 0; }), c.drawn);
    }
}

TEST(Vertoki, EscEndsTheShowInTheFrameLoopAndInTheClosingFade) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        Step escAt;
        std::size_t refreshes;
    };
    const std::vector<Case> cases = {
        {"frame loop", {{5, 0}, {5, 1}}, {5, 0}, 1},
        {"closing fade", {{7, 30}, {7, 31}, {7, 32}, {8, 0}}, {7, 31}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        alkuLeft(fx);
        fx.playScript(c.script);
        fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation& info) {
            if (info.pos == c.escAt.pos && info.row == c.escAt.row) m.keys.pushKey(1, true);
        };
        try {
            fx.show.vertoki();
            ADD_FAILURE() << "the show went on";
        } catch (const platform::ExitRequest& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        // The abort path has freed the scripted player; the machine keeps the count.
        EXPECT_EQ(fx.machine.refreshCount, c.refreshes);
        EXPECT_NE(fx.console.str().find("a-pi-na ja ko-ril-la"), std::string::npos);
    }
}

TEST(Vertoki, EscOnTheKeyboardPortReturnsWithoutTheEnding) {
    SceneFixture fx;
    fx.startMachine();
    alkuLeft(fx);
    // Without the handler the key table stays clear while the port shows the Esc press.
    fx.show.resetkeyint();
    fx.playScript({{5, 0}, {5, 1}});
    fx.pressEsc();
    fx.show.vertoki();
    EXPECT_EQ(fx.refreshes(), 1u);
    EXPECT_EQ(fx.show.coo, 0);
    EXPECT_EQ(fx.show.emmpage[0], bank2(0)) << "bank 2 stays mapped";
    EXPECT_EQ(fx.show.vs[0], static_cast<std::uint8_t>(fixturePixel(3, 0) + 41)) << "vs keeps alku's picture";
}

}  // namespace
