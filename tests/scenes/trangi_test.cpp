#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

// The state killi hands over: vs all colour 50, the map picture (bank 4) in vs2 with bank 4
// mapped, vs3 black, noise of colours 224..230 over all 65,536 bytes of vs4, and palette
// record 22 in the colour table and the target.
void killiLeft(SceneFixture& fx) {
    auto& s = fx.show;
    s.emspage(4);
    for (std::uint32_t o = 0; o < 64000; ++o) s.emmpage[static_cast<std::uint16_t>(o)] = scenetest::fixturePixel(11, o);
    s.flip(s.emmpage, s.vs2);
    s.clear(s.vs, 50);
    s.RandSeed = 13295;
    for (std::uint32_t k = 0; k < 65536; ++k)
        s.vs4[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(s.Random(7) + 224);
    s.loadpalettez(22, 1, 1);
}

void fillBank(SceneFixture& fx, std::uint8_t bank, std::uint8_t value) {
    fx.show.emspage(bank);
    std::fill_n(fx.show.emmpage.data(), 65536, value);
}

std::uint8_t dacAt(const SceneFixture& fx, int entry, int component) {
    return fx.machine.dac.table()[static_cast<std::size_t>(3 * entry + component)];
}

TEST(Trangi, UpdatesFallOnEverySecondFrameAndEheSettlesAtFive) {
    SceneFixture fx;
    fx.startMachine();
    killiLeft(fx);
    std::vector<Step> script(40, Step{10, 0});
    script.push_back({12, 0});
    fx.playScript(script);

    // The refresh at the top of frame k + 1 sees the state frame k left.
    struct Seen {
        std::int16_t oo, d;
        std::uint8_t ehe;
    };
    std::vector<Seen> seen;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        seen.push_back({fx.show.oo, fx.show.d, fx.show.ehe});
    };
    fx.show.trangi();
    seen.push_back({fx.show.oo, fx.show.d, fx.show.ehe});

    ASSERT_EQ(seen.size(), 42u);
    for (int k = 1; k <= 41; ++k) {
        SCOPED_TRACE(k);
        const int updates = k / 2;
        EXPECT_EQ(seen[k].oo, updates);
        EXPECT_EQ(seen[k].d, k % 2);
        EXPECT_EQ(seen[k].ehe, std::max(5, 20 - updates));
    }
    EXPECT_EQ(seen[29].ehe, 6);  // 14 updates
    EXPECT_EQ(seen[30].ehe, 5);  // the 15th update reaches 5
}

TEST(Trangi, MergeReadsTheMarginAndCarriesIntoTheNextMapWord) {
    SceneFixture fx;
    fx.startMachine();
    killiLeft(fx);
    auto& s = fx.show;
    // A dark glow buffer, so that only the prepared lookups bring light into the trail layer.
    // Row 0 and row 199 are left alone by the lines and by smoothing, as is the margin.
    s.cls(s.vs);
    s.vs[64000] = 200;
    s.vs[63999] = 120;
    s.vs[112] = 150;
    std::fill_n(s.vs2.data(), 65536, std::uint8_t{0});

    // The update falls on frame 2 with dd = -9 and f = 59 (checked below). The looked-up
    // offset is 5 W + f + x + dd; 52,429 is the inverse of 5 modulo 65,536.
    const int fPlusDd = 59 - 9;
    auto wordFor = [&](int target, int column) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(target - fPlusDd - column) * 52429u);
    };
    s.vs2.setWord(10, wordFor(64000, 319));    // reads the margin byte
    s.vs2.setWord(20, wordFor(64001, 319));    // beyond it: left alone
    s.vs2.setWord(30, wordFor(63999, 319));    // last picture byte
    s.vs2.setWord(200, 0xFFFF);                // counts up to 0 and carries into byte 201,
    s.vs2[202] = 0x33;                         // so pixel 201 reads 0x3300: 5 * 13,056 + 368 = 112
    s.vs2.setWord(63700, wordFor(64000, -1));  // past the last merged pixel (63,480)
    // A byte triple past the merge: the word at 63,600 gains xx = 8, then the word at 63,601 yy = 2.
    s.vs2[63600] = 0xFC, s.vs2[63601] = 0xFF, s.vs2[63602] = 0x05;

    fx.playScript({{10, 0}, {12, 0}});
    s.trangi();
    ASSERT_EQ(s.dd, -9);
    ASSERT_EQ(s.f, 59);
    ASSERT_EQ(s.xx, 8);
    ASSERT_EQ(s.yy, 2);

    // Merged values, less the 9 of the darkening after the update.
    EXPECT_EQ(s.vs3[10], 200 - 9);
    EXPECT_EQ(s.vs3[20], 0);
    EXPECT_EQ(s.vs3[30], 120 - 9);
    EXPECT_EQ(s.vs3[201], 150 - 9);
    EXPECT_EQ(s.vs3[63700], 0);
    EXPECT_EQ(s.vs2[63600], 0x04);  // 0xFFFC + 8 wraps to 4 and carries into 63,601
    EXPECT_EQ(s.vs2[63601], 0x02);
    EXPECT_EQ(s.vs2[63602], 0x05);
}

TEST(Trangi, StampsFollowTheStage) {
    // Stamp corners on vs5 (x, y), and the rectangle of stamp 6, which covers some of them.
    struct Probe {
        int x, y;
    };
    const Probe probes[7] = {{50, 9}, {20, 55}, {70, 90}, {10, 125}, {130, 147}, {200, 180}, {46, 72}};
    auto inStamp6 = [](const Probe& p) { return p.x >= 35 && p.x < 35 + 168 && p.y >= 46 && p.y < 46 + 145; };

    struct Case {
        std::uint16_t row;
        std::int16_t stage;
        std::vector<int> stamps;
    };
    const Case cases[] = {{0, 0, {1}},  {12, 1, {1, 2}}, {24, 2, {1, 2, 3}},
                          {32, 3, {4}}, {48, 4, {4, 5}}, {56, 5, {6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        SceneFixture fx;
        fx.startMachine();
        killiLeft(fx);
        fillBank(fx, 5, 200);
        fillBank(fx, 6, 60);
        fx.playScript({{10, c.row}, {12, 0}});
        fx.show.trangi();
        ASSERT_EQ(fx.show.tovri, c.stage);

        auto drawn = [&](int n) { return std::find(c.stamps.begin(), c.stamps.end(), n) != c.stamps.end(); };
        for (int n = 1; n <= 6; ++n) {
            const Probe& p = probes[n - 1];
            const std::uint8_t v = fx.show.vs5[static_cast<std::uint16_t>(320 * p.y + p.x)];
            if (drawn(6) && inStamp6(p)) {
                EXPECT_EQ(v, 60) << "stamp " << n;
            } else if (drawn(n)) {
                EXPECT_EQ(v, 200) << "stamp " << n;
            } else {
                EXPECT_GE(v, 224) << "stamp " << n;  // the noise
            }
        }
        // Stamp 7 goes into the trail layer, which is darkened by 9 after it.
        const std::uint8_t trail = fx.show.vs3[320 * 72 + 46];
        if (drawn(7)) {
            EXPECT_EQ(trail, 200 - 9);
        } else {
            EXPECT_LT(trail, 200 - 9);
        }
        EXPECT_EQ(fx.show.emmpage[0], 200);  // bank 5 is mapped on return
    }
}

TEST(Trangi, FadeLeavesColours218To224AndFreezesTheLastImage) {
    SceneFixture fx;
    fx.startMachine();
    killiLeft(fx);
    // Row 60 of position 10 fires all five cues at once; the palette settles during the first
    // half of position 11; the fade cue comes at its row 32, and its rows run three frames each.
    std::vector<Step> script{{10, 60}};
    for (std::uint16_t row = 0; row < 32; ++row) script.push_back({11, row});
    for (std::uint16_t row = 32; row < 64; ++row)
        for (int n = 0; n < 3; ++n) script.push_back({11, row});
    script.push_back({12, 0});
    fx.playScript(script);

    std::vector<std::uint64_t> screens, dacs;
    fx.machine.onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        screens.push_back(m.screenHash());
        dacs.push_back(m.dacHash());
    };
    fx.show.trangi();
    ASSERT_EQ(screens.size(), 130u);

    // Frame 34 (row 32) starts the fade; its 32nd update is frame 96; frame 98 runs the short
    // update and d counts on from there.
    EXPECT_EQ(fx.show.count, 32);
    EXPECT_EQ(fx.show.oo, 48);
    EXPECT_EQ(fx.show.d, 34);

    for (int i = 0; i <= 255; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            if (i >= 218 && i <= 224) {
                EXPECT_EQ(dacAt(fx, i, k), scenetest::fixturePaletteRecordColour(22, i, k));
            } else if (i <= 210 || i >= 225) {
                EXPECT_EQ(dacAt(fx, i, k), 0);
            }
        }
    }

    // From frame 98 on nothing on the screen or in the colours changes.
    for (std::size_t k = 99; k < screens.size(); ++k) {
        EXPECT_EQ(screens[k], screens[98]) << k;
        EXPECT_EQ(dacs[k], dacs[98]) << k;
    }
    // The odd lines were shown black by the 31st fade update and never again after it.
    std::vector<std::uint8_t> pic(platform::Vga::kPixels);
    fx.machine.picture(pic.data());
    for (int line = 3; line <= 393; line += 2)
        ASSERT_TRUE(std::all_of(pic.begin() + 320 * line, pic.begin() + 320 * (line + 1), [](std::uint8_t v) {
            return v == 0;
        })) << line;
}

}  // namespace
