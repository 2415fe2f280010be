#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::fixturePictureColour;
using scenetest::fixturePixel;
using scenetest::SceneFixture;
using scenetest::Step;
using Dac = std::array<std::uint8_t, 768>;

// The state the driver leaves: bank 3 = picture 4, bank 2 = noise (here a marker), vs5 =
// picture 14, every other buffer zero.
void driverLeft(SceneFixture& fx) {
    auto& s = fx.show;
    s.emspage(3);
    s.loadscipak(4, s.emmpage, 0);
    s.emspage(2);
    std::fill_n(s.emmpage.data(), 65536, std::uint8_t{0xE2});
    s.loadscipak(14, s.vs5, 0);
    s.emspage(15);
}

// The 36 rows that take the palette toward black: 46..63 of position 2, 0..17 of position 4.
std::vector<Step> fadingRows() {
    std::vector<Step> out;
    for (std::uint16_t r = 46; r <= 63; ++r) out.push_back({2, r});
    for (std::uint16_t r = 0; r <= 17; ++r) out.push_back({4, r});
    return out;
}

Dac blackStep(const Dac& d) {
    Dac out = d;
    for (auto& c : out) c = c > 1 ? static_cast<std::uint8_t>(c - 1) : 0;
    return out;
}

TEST(Alku, RunsItsPhasesAndHandsOverToVertoki) {
    SceneFixture fx;
    fx.startMachine();
    driverLeft(fx);
    auto& s = fx.show;
    // A turn counter that makes the spiral's turn 0 in frame 195, the first frame drawn with
    // scale 5 (da falls by 1 a frame from 200).
    s.ee = 237;

    std::vector<Step> script(196, Step{0, 0});
    script.push_back({1, 0});
    script.push_back({2, 0});
    for (const Step& st : fadingRows()) {
        script.push_back(st);
        if (st.pos == 2 && st.row == 50) script.push_back(st);  // a row seen twice
        if (st.pos == 2 && st.row == 63) script.push_back({3, 0});
    }
    script.push_back({4, 18});
    script.push_back({5, 0});
    const std::size_t frames = script.size() - 2;
    fx.playScript(script);

    struct Seen {
        Dac dac;
        std::int16_t x, y;
        std::uint8_t da, cor;
        bool spiralEmpty;
    };
    std::vector<Seen> seen;
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        const auto* b = s.vs2.data();
        seen.push_back(
            {m.dac.table(), s.x, s.y, s.da, s.cor, std::all_of(b, b + 65536, [](auto v) { return v == 0; })});
    };
    s.alku();
    ASSERT_EQ(fx.refreshes(), script.size());
    ASSERT_EQ(seen.size(), script.size());

    // The spiral: the first frame's blobs are all off-screen (blob 1 at (304, 206)); with
    // scale 5 and turn 0 the 38th blob is at (71, -89).
    EXPECT_TRUE(seen[0].spiralEmpty);
    EXPECT_EQ(seen[195].da, 5);
    EXPECT_EQ(seen[195].x, 71);
    EXPECT_EQ(seen[195].y, -89);
    // 5 -> 6 at (0, 0), 6 -> 5 at (1, 0), 5 -> 6 at (2, 0), unchanged while fading in
    // position 2, 6 -> 5 at (3, 0), then +1 on rows 0, 3, ..., 15 of position 4.
    EXPECT_EQ(s.da, 11);
    EXPECT_EQ(s.rumpa, 3);
    EXPECT_EQ(s.cor, 36);
    EXPECT_EQ(s.ii, frames % 5);
    EXPECT_EQ(s.oe, static_cast<std::int16_t>(frames % 30));

    // One step toward black per new row of a fading phase, none for a row seen again. (The
    // step of the last frame is overwritten by the hand-over before the next refresh.)
    int steps = 0;
    std::uint16_t lastFadingRow = 0;
    for (std::size_t k = 0; k + 1 < frames; ++k) {
        const Step st = script[k];
        const bool fading = st.pos > 3 || (st.pos == 2 && st.row > 45);
        if (!fading) continue;
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].cor, steps);
        // Row 0 of position 4 is new: the last row seen while fading was 63 of position 2.
        const bool newRow = st.row != lastFadingRow;
        lastFadingRow = st.row;
        if (newRow) {
            EXPECT_EQ(seen[k + 1].dac, blackStep(seen[k].dac));
            ++steps;
        } else {
            EXPECT_EQ(seen[k + 1].dac, seen[k].dac);
        }
    }
    EXPECT_EQ(steps, 35);
    EXPECT_NE(seen[40].dac, seen[39].dac) << "colours drift in position 0";

    // Hand-over.
    EXPECT_EQ(s.info->pos, 5);
    EXPECT_EQ(s.pnum, 1000);
    EXPECT_EQ(static_cast<long double>(s.re), platform::Real48::round40(0.074L));
    EXPECT_EQ(s.scale, 760);
    EXPECT_EQ(s.xangle, 125);
    EXPECT_EQ(s.tovri, 1);
    for (auto [n, v] : std::vector<std::pair<int, int>>{{0, 0}, {16, 49}, {32, 91}, {64, 128}, {192, -128}, {255, -3}})
        EXPECT_EQ(s.sincos[n], v) << "sincos " << n;
    EXPECT_EQ(s.sincos[256], 0);
    EXPECT_EQ(s.piste[1], (std::array<std::int16_t, 3>{2, 73, 20}));
    EXPECT_EQ(s.piste[2], (std::array<std::int16_t, 3>{4, 55, 39}));
    EXPECT_EQ(s.piste[1000], (std::array<std::int16_t, 3>{-94, -52, -94}));
    for (int n = 1001; n <= 1050; ++n) ASSERT_EQ(s.piste[n], (std::array<std::int16_t, 3>{0, 0, 0})) << n;

    for (std::uint32_t o = 0; o < 64000; ++o) {
        const auto off = static_cast<std::uint16_t>(o);
        const auto pic3 = fixturePixel(3, o);
        ASSERT_EQ(s.vs[off], static_cast<std::uint8_t>(o <= 4000 ? pic3 + 41 : pic3)) << o;
        ASSERT_EQ(s.vs3[off], fixturePixel(4, o)) << o;
        ASSERT_EQ(s.vs5[off], fixturePixel(14, o)) << o;
        ASSERT_EQ(s.vs2[off], 0) << o;
        ASSERT_EQ(s.vs4[off], 0) << o;
        ASSERT_EQ(s.emmpage[off], 0xE2) << "bank 2 is mapped";
    }
    for (int n = 0; n < 256; ++n) {
        for (int k = 0; k < 3; ++k) {
            const std::uint8_t target = n >= 63 && n <= 100 ? 63
                                        : n <= 120          ? fixturePictureColour(3, n, k)
                                                            : fixturePictureColour(4, n, k);
            const auto& pal = k == 0 ? s.palr : k == 1 ? s.palg : s.palb;
            ASSERT_EQ(pal[n], target) << "entry " << n << ", component " << k;
            ASSERT_EQ(fx.machine.dac.table()[3 * n + k], 63) << "entry " << n;
        }
    }
    std::vector<std::uint8_t> screen(platform::Vga::kPixels);
    fx.machine.picture(screen.data());
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](auto v) { return v == 0; }));

    // The scatter mask in bank 1: a random 0, 1 or 2 per picture byte.
    s.emspage(1);
    for (std::uint32_t o = 0; o < 64000; ++o) ASSERT_LE(s.emmpage[static_cast<std::uint16_t>(o)], 2) << o;
}

TEST(Alku, EscIsSeenInTheFrameLoopOnly) {
    struct Case {
        const char* name;
        std::uint16_t escPos, escRow;
        bool endsShow;
    };
    for (const Case& c :
         {Case{"in the frame loop", 0, 0, true}, Case{"during the wait for position 5", 4, 18, false}}) {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        fx.startMachine();
        driverLeft(fx);
        std::vector<Step> script(5, Step{0, 0});
        for (const Step& st : fadingRows()) script.push_back(st);
        script.push_back({4, 18});
        script.push_back({5, 0});
        fx.playScript(script);
        std::vector<std::int16_t> turns;
        fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation& info) {
            turns.push_back(fx.show.d);
            if (info.pos == c.escPos && info.row == c.escRow) m.keys.pushKey(1, true);
        };
        if (c.endsShow) {
            try {
                fx.show.alku();
                ADD_FAILURE() << "the show went on";
            } catch (const platform::ExitRequest& exit) {
                EXPECT_EQ(exit.code, 0);
            }
            // The abort path has freed the scripted player; the machine keeps the count.
            EXPECT_EQ(fx.machine.refreshCount, 1u) << "Esc down at the first refresh ends the next frame";
            EXPECT_NE(fx.console.str().find("a-pi-na ja ko-ril-la"), std::string::npos);
        } else {
            fx.show.alku();
            EXPECT_EQ(fx.refreshes(), script.size());
            EXPECT_NE(fx.show.key[1], 0);
            // The turn of the spiral: ee = 20 gives 119, ee = 40 gives -7.
            ASSERT_GT(turns.size(), 40u);
            EXPECT_EQ(turns[20], 119);
            EXPECT_EQ(turns[40], -7);
        }
    }
}

}  // namespace
