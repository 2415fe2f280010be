#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;
using scenetest::Step;

constexpr std::int16_t kXxFromTrangi = 37;

// The state trangi hands over: colours black except 218..224, bank 5 mapped and xx where its
// drift stopped. Bank 6 holds the cut-out, each pixel of row r of value r + 1 so that a drawn
// pixel tells the row it was read from; bank 12 holds the grey noise 240..244.
void trangiLeft(SceneFixture& fx) {
    auto& s = fx.show;
    for (int n = 0; n <= 255; ++n) {
        const auto v = static_cast<std::uint8_t>(n >= 218 && n <= 224 ? n - 200 : 0);
        s.setcolor(static_cast<std::uint8_t>(n), v, v, v);
    }
    s.emspage(6);
    for (std::uint32_t o = 0; o < 64000; ++o)
        s.emmpage[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o / 320 + 1);
    s.emspage(12);
    for (std::uint32_t o = 0; o < 64000; ++o)
        s.emmpage[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(240 + o % 5);
    s.emspage(5);
    s.xx = kXxFromTrangi;
}

std::vector<Step> frames(int n) {
    std::vector<Step> script(static_cast<std::size_t>(n - 1), Step{13, 0});
    script.push_back({14, 0});
    return script;
}

TEST(Kurttu, FirstFramesStrengthenTheDriftEverySecondFrame) {
    SceneFixture fx;
    fx.startMachine();
    trangiLeft(fx);
    fx.playScript(frames(24));
    // The refresh closes each frame, so the hook sees what frame k did.
    struct Seen {
        std::int16_t d;
        std::uint16_t r;
        std::int16_t xx;
    };
    std::vector<Seen> seen;
    fx.machine.onRefresh = [&](platform::Machine&, const platform::mpInformation&) {
        seen.push_back({fx.show.d, fx.show.r, fx.show.xx});
    };
    fx.show.kurttu();
    ASSERT_EQ(seen.size(), 24u);

    // Frame 1: r = 0, nothing moves; frame 2: xx still unchanged, then r becomes 1; the drift
    // grows with r, which reaches 10 in frame 20 and stays there.
    const struct {
        int frame;
        std::int16_t d;
        std::uint16_t r;
        int drift;
    } expected[] = {{1, 2, 0, 0},  {2, 4, 1, 0},    {3, 6, 1, 0},     {4, 8, 2, 0},    {5, 10, 2, 1},
                    {6, 12, 3, 2}, {10, 20, 5, 12}, {20, 40, 10, 58}, {24, 48, 10, 76}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.frame);
        const Seen& s = seen[static_cast<std::size_t>(e.frame - 1)];
        EXPECT_EQ(s.d, e.d);
        EXPECT_EQ(s.r, e.r);
        EXPECT_EQ(s.xx, kXxFromTrangi + e.drift);
    }
}

TEST(Kurttu, Frame100DrawsOnlyTheRightmost120Columns) {
    SceneFixture fx;
    fx.startMachine();
    trangiLeft(fx);
    fx.playScript(frames(100));
    fx.show.kurttu();
    auto& s = fx.show;
    ASSERT_EQ(s.d, 200);

    std::vector<std::uint8_t> pic(platform::Vga::kPixels);
    fx.machine.picture(pic.data());
    auto shown = [&](int row, int column) { return pic[static_cast<std::size_t>(320 * (2 * row - 2) + column)]; };

    for (int row = 2; row <= 197; ++row) {
        SCOPED_TRACE(row);
        for (int column = 0; column < 320; ++column) {
            if (row < 46 || row > 180 || column < 200) {
                ASSERT_EQ(shown(row, column), 0) << column;
            }
        }
    }
    // Inside the cut-out the pixel in column 200 + x of row y was read from row
    // y + sini[(x + 200 + cosi[x]) mod 256]; picture row Y carries Y - 45. The indices pass 255
    // here, so a table read out of range would show.
    for (int y = 60; y <= 170; ++y) {
        for (int x = 50; x <= 119; ++x) {
            const int from = y + s.sini[static_cast<std::uint8_t>(x + 200 + s.cosi[static_cast<std::uint8_t>(x)])];
            ASSERT_EQ(shown(y, 200 + x), from - 45) << "x " << x << " y " << y;
        }
    }

    // Hand-over: vs2 black, vs3 the noise of bank 12, and the colours at their target (a grey
    // ramp on 240..255, 218..224 as they were, the rest black) after 100 steps of 1.
    EXPECT_TRUE(std::all_of(s.vs2.data(), s.vs2.data() + 64000, [](std::uint8_t v) { return v == 0; }));
    for (std::uint32_t o = 0; o < 64000; o += 997) EXPECT_EQ(s.vs3[static_cast<std::uint16_t>(o)], 240 + o % 5);
    for (int n = 0; n <= 255; ++n) {
        const int want = n >= 240 ? 4 * (n - 240) : (n >= 218 && n <= 224 ? n - 200 : 0);
        EXPECT_EQ(fx.machine.dac.table()[static_cast<std::size_t>(3 * n)], want) << n;
    }
}

TEST(Kurttu, EndsOnlyWhenThePositionPasses13) {
    SceneFixture fx;
    fx.startMachine();
    trangiLeft(fx);
    fx.playScript({{13, 0}, {13, 63}, {14, 0}});
    fx.show.kurttu();
    EXPECT_EQ(fx.refreshes(), 3u);
    EXPECT_EQ(fx.show.info->pos, 14);
}

}  // namespace
