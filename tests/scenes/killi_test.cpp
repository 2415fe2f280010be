#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::fixturePaletteRecordColour;
using scenetest::fixturePixel;
using scenetest::SceneFixture;
using scenetest::Step;
using Dac = std::array<std::uint8_t, 768>;

std::uint8_t noise1(std::uint32_t o) { return static_cast<std::uint8_t>(240 + (o * 3 + o / 320) % 8); }
// Stamp source: never the transparent colour 1.
std::uint8_t stampSource(std::uint32_t o) { return static_cast<std::uint8_t>(2 + (o * 11 + o / 320) % 200); }

// The state vertoki hands over: texture in vs, map in vs2, picture 4 in vs3, stamp source in
// vs4, bank 1 (noise 240..247) mapped, every colour black, the target palette record 11 with a
// grey ramp on 240..255. Bank 4 holds picture 11.
void vertokiLeft(SceneFixture& fx) {
    auto& s = fx.show;
    s.emspage(4);
    s.loadscipak(11, s.emmpage, 0);
    s.emspage(1);
    for (std::uint32_t o = 0; o <= 64000; ++o) s.emmpage[static_cast<std::uint16_t>(o)] = noise1(o);
    for (std::uint32_t o = 0; o < 65536; ++o) {
        const auto off = static_cast<std::uint16_t>(o);
        s.vs[off] = static_cast<std::uint8_t>(fixturePixel(7, o) + 10);
        s.vs2[off] = fixturePixel(6, o);
        s.vs4[off] = stampSource(o);
    }
    s.loadscipak(4, s.vs3, 0);
    s.loadpalettez(11, 1, 0);
    for (int n = 240; n <= 255; ++n) {
        const auto grey = static_cast<std::uint8_t>(4 * (n - 240));
        s.palr[n] = s.palg[n] = s.palb[n] = grey;
    }
    for (int n = 0; n < 256; ++n) s.setcolor(static_cast<std::uint8_t>(n), 0, 0, 0);
}

// The target palette during the scene: record 11 with the grey ramp.
int target11(int n, int c) { return n >= 240 ? 4 * (n - 240) : fixturePaletteRecordColour(11, n, c); }

// Runs the first frame of the scene at (8, 0); the second frame's refresh ends the script.
void oneFrame(SceneFixture& fx) {
    fx.playScript({{8, 0}});
    EXPECT_THROW(fx.show.killi(), platform::ScriptExhausted);
}

TEST(Killi, LookupFoldsTheMapIntoTheTexture) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    auto& s = fx.show;
    // Row 0 and row 199 are left alone by smoothing and stamps, so what the lookup wrote there
    // stays to be seen. Every texture byte named below holds its own marker.
    std::fill_n(s.vs2.data(), 65536, std::uint8_t{0});
    std::fill_n(s.vs.data(), 65536, std::uint8_t{0});
    std::fill_n(s.vs3.data(), 65536, std::uint8_t{0x77});
    struct Case {
        std::uint16_t c;
        std::uint8_t a, b;
        std::uint16_t o;
    };
    const std::vector<Case> cases = {
        {30, 50, 0, 0},                               // 64,000 folds to 0
        {60, 52, 5, 1029},                            // 66,565 mod 65,536
        {90, 0, 7, 7},        {120, 49, 255, 62975},  // the last row step below 64,000
        {150, 50, 1, 1},      {180, 51, 0, 1280},     // 65,280 folds once
        {210, 255, 255, 511},                         // 326,655 mod 65,536 = 64,511, folded
        {63999, 52, 5, 1029},                         // the second map byte is the first byte of the margin
    };
    std::uint8_t marker = 100;
    for (const auto& c : cases) {
        s.vs2[c.c] = c.a;
        s.vs2[static_cast<std::uint16_t>(c.c + 1)] = c.b;
        if (s.vs[c.o] == 0) s.vs[c.o] = marker++;
    }
    oneFrame(fx);
    for (const auto& c : cases) EXPECT_EQ(s.vs3[c.c], s.vs[c.o]) << "offset " << c.c;
    // Offset 0 and offsets that are not multiples of 3 are never looked up.
    for (std::uint16_t off : {0, 1, 2, 31, 32, 319, 63997, 63998}) EXPECT_EQ(s.vs3[off], 0x77) << "offset " << off;
    EXPECT_EQ(s.vs3[3], s.vs[0]) << "an empty map names texture byte 0";
}

TEST(Killi, MapDriftAddsOverlappingWordsWithCarries) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    auto& s = fx.show;
    // d = 0 gives the steps x = 4 (odd words) and y = 4 (even words).
    s.d = 0;
    std::fill_n(s.vs2.data(), 65536, std::uint8_t{0});
    s.vs2[1] = 254;      // odd byte: 258 leaves 2 and carries into byte 2, which then gains 4
    s.vs2[10] = 253;     // even byte: 257 leaves 1 and carries into byte 11, which gains 4 more
    s.vs2[63999] = 252;  // the last word reaches into the margin
    s.vs2[64000] = 7;
    oneFrame(fx);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.y, 4);
    EXPECT_EQ(s.d, 1);
    struct Expect {
        std::uint16_t off;
        std::uint8_t v;
    };
    for (const auto& e : std::vector<Expect>{{0, 4},
                                             {1, 2},
                                             {2, 5},
                                             {3, 4},
                                             {9, 4},
                                             {10, 1},
                                             {11, 5},
                                             {12, 4},
                                             {63998, 4},
                                             {63999, 0},
                                             {64000, 8},
                                             {64001, 0}})
        EXPECT_EQ(s.vs2[e.off], e.v) << "byte " << e.off;
    const auto* m = s.vs2.data();
    EXPECT_EQ(std::count(m, m + 64000, std::uint8_t{4}), 64000 - 5) << "every other picture byte gains 4";
}

TEST(Killi, CuesFlashInOrderAndStampTheirStage) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    auto& s = fx.show;
    auto script = SceneFixture::rows(8, 9);
    script.push_back({10, 0});
    fx.playScript(script);

    struct Rect {
        int x, y, w, h, xn, yn;
    };
    const std::array<Rect, 7> stamps = {{{39, 16, 113, 23, 58, 7},
                                         {10, 48, 82, 45, 2, 30},
                                         {127, 58, 50, 25, 80, 69},
                                         {177, 7, 97, 50, 10, 96},
                                         {6, 134, 97, 35, 130, 46},
                                         {121, 127, 154, 41, 130, 86},
                                         {132, 95, 95, 26, 20, 140}}};
    const std::array<std::vector<int>, 7> byStage = {{{0}, {1}, {1, 2}, {1, 2, 3}, {4}, {4, 5}, {6}}};

    struct Seen {
        std::int16_t tovri;
        Dac dac;
        int missingStampPixels;  // of the stamps of the stage the previous frame ended in
    };
    std::vector<Seen> seen;
    std::vector<std::uint8_t> screen(platform::Vga::kPixels);
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        // The even lines show the flow layer of the previous frame: row y on line 2y - 2.
        m.picture(screen.data());
        int missing = 0;
        if (!seen.empty() && s.tovri >= 0 && s.tovri <= 6) {
            // The stage's stamps laid in table order, later ones over earlier ones.
            std::vector<int> expected(64000, -1);
            for (int n : byStage[static_cast<std::size_t>(s.tovri)]) {
                const Rect& r = stamps[static_cast<std::size_t>(n)];
                for (int y = 0; y < r.h; ++y)
                    for (int x = 0; x < r.w; ++x)
                        expected[static_cast<std::size_t>(320 * (r.yn + y) + r.xn + x)] =
                            s.vs4[static_cast<std::uint16_t>(320 * (r.y + y) + r.x + x)];
            }
            for (int o = 0; o < 64000; ++o)
                if (expected[static_cast<std::size_t>(o)] >= 0)
                    missing += screen[static_cast<std::size_t>(320 * (2 * (o / 320) - 2) + o % 320)] !=
                               expected[static_cast<std::size_t>(o)];
        }
        seen.push_back({s.tovri, m.dac.table(), missing});
    };
    s.killi();
    ASSERT_EQ(fx.refreshes(), script.size());

    const auto stageAfter = [](Step st) {
        if (st.pos == 8) return (st.row > 11) + (st.row > 23) + (st.row > 31) + (st.row > 47) + (st.row > 55);
        return 5 + (st.row > 31);
    };
    for (std::size_t k = 0; k + 1 < script.size(); ++k) {
        SCOPED_TRACE(::testing::Message()
                     << "after frame " << k << " (" << script[k].pos << ", " << script[k].row << ")");
        const int stage = stageAfter(script[k]);
        ASSERT_EQ(seen[k + 1].tovri, stage);
        EXPECT_EQ(seen[k + 1].missingStampPixels, 0);
        // A frame whose cue fired ends one step of 4 from its flash toward the target.
        const int before = k == 0 ? 0 : stageAfter(script[k - 1]);
        if (stage != before) {
            const int flash = stage % 2 == 1 ? 63 : 0;
            for (int n = 0; n < 256; ++n)
                for (int c = 0; c < 3; ++c) {
                    const int t = target11(n, c);
                    const int want = flash > t ? std::max(flash - 4, t) : std::min(flash + 4, t);
                    ASSERT_EQ(seen[k + 1].dac[3 * n + c], want) << "entry " << n;
                }
        }
    }
}

TEST(Killi, FiveCuesInOneFrameLeaveThePaletteWhite) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    auto& s = fx.show;
    fx.playScript({{8, 60}});
    EXPECT_THROW(s.killi(), platform::ScriptExhausted);
    EXPECT_EQ(s.tovri, 5);
    // White, then one step of 4 toward record 11 and its grey ramp.
    for (int n = 0; n < 256; ++n)
        for (int c = 0; c < 3; ++c) {
            const int t = target11(n, c);
            ASSERT_EQ(fx.machine.dac.table()[3 * n + c], t == 63 ? 63 : std::max(59, t)) << n;
        }
}

TEST(Killi, EndingLeavesTrangisBuffersPaletteAndSeed) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    auto& s = fx.show;
    fx.playScript({{9, 63}, {10, 0}});
    s.killi();
    EXPECT_EQ(fx.refreshes(), 2u);
    EXPECT_EQ(s.tovri, 6);

    std::uint32_t seed = 13295;
    for (std::uint32_t o = 0; o < 65536; ++o) {
        const auto off = static_cast<std::uint16_t>(o);
        seed = seed * 134775813u + 1u;
        ASSERT_EQ(s.vs4[off], static_cast<std::uint8_t>(224 + ((static_cast<std::uint64_t>(seed) * 7) >> 32))) << o;
    }
    EXPECT_EQ(s.RandSeed, seed);
    for (std::uint32_t o = 0; o < 64000; ++o) {
        const auto off = static_cast<std::uint16_t>(o);
        ASSERT_EQ(s.vs[off], 50) << o;
        ASSERT_EQ(s.vs2[off], fixturePixel(11, o)) << o;
        ASSERT_EQ(s.vs3[off], 0) << o;
        ASSERT_EQ(s.emmpage[off], fixturePixel(11, o)) << "bank 4 is mapped";
        ASSERT_GE(s.vs5[off], 240) << "the last noise frame";
    }
    for (int n = 0; n < 256; ++n)
        for (int c = 0; c < 3; ++c) {
            const auto want = fixturePaletteRecordColour(22, n, c);
            ASSERT_EQ(fx.machine.dac.table()[3 * n + c], want) << n;
            ASSERT_EQ((c == 0 ? s.palr : c == 1 ? s.palg : s.palb)[n], want) << n;
        }
    std::vector<std::uint8_t> screen(platform::Vga::kPixels);
    fx.machine.picture(screen.data());
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](auto v) { return v == 0; }));
}

TEST(Killi, EscHeldEndsTheShow) {
    SceneFixture fx;
    fx.startMachine();
    vertokiLeft(fx);
    fx.playScript({{8, 0}, {8, 1}, {8, 2}});
    fx.pressEsc();
    try {
        fx.show.killi();
        ADD_FAILURE() << "the show went on";
    } catch (const platform::ExitRequest& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    // The abort path has freed the scripted player; the machine keeps the count.
    EXPECT_EQ(fx.machine.refreshCount, 1u) << "seen at the top of the second frame";
    EXPECT_NE(fx.console.str().find("a-pi-na ja ko-ril-la"), std::string::npos);
}

}  // namespace
