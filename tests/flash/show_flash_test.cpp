// The whole show on the bundled data, on the deterministic clock, measured against the broadcast
// rule for photosensitive viewers: no second may hold more than three flashes of either kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flash_meter.h"
#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"

namespace {

struct SceneSpan {
    std::string name;
    std::uint64_t first, end;  // refreshes [first, end)
};

std::string describe(const char* kind, const flash::Second& s) {
    char text[96];
    if (s.count == 0) {
        std::snprintf(text, sizeof text, "%s 0", kind);
    } else {
        std::snprintf(text, sizeof text, "%s %d from refresh %llu (%.2f s)", kind, s.count,
                      static_cast<unsigned long long>(s.first),
                      static_cast<double>(s.first) / flash::kRefreshesPerSecond);
    }
    return text;
}

TEST(Flash, WholeShowStaysWithinThreeFlashesPerSecond) {
    // The show as the program plays it with --deterministic: the bundled data, one refresh per
    // 35th of a second of music.
    app::Options options;
    options.showArgs = {"nosound"};
    options.deterministic = true;
    options.headless = true;
    options.fps = flash::kRefreshesPerSecond;
    std::ostringstream errors;
    app::Session session(options, nullptr, errors, DEMO33_BUNDLED_DIR);
    ASSERT_EQ(session.prepare(), 0) << errors.str();

    // Measured in blocks of 8 x 8 pixels (40 x 50 of them): the rule is about areas of the
    // visual field, and fine detail (dithering, text, sparkles, killi's noise that jumps on every
    // other line at every refresh) is seen as its mean. Per pixel, or in 4 x 4 blocks, that
    // noise adds up to seven or eight "transitions" in a second that no viewer sees as flashes;
    // from 8 x 8 on, it no longer counts, while a flash over a quarter of the screen covers 500
    // blocks whatever the block size.
    flash::FlashMeter meter({platform::Vga::kWidth, platform::Vga::kHeight, 8, 8});
    std::vector<std::uint8_t> picture(platform::Vga::kPixels);
    std::vector<SceneSpan> scenes;
    // Each picture is measured where a recording takes its frame.
    const auto measure = session.stages().add(app::Stage::Record, [&](app::Refresh& r) {
        const platform::Machine& machine = r.machine;
        const std::uint64_t k = meter.refreshes();
        if (scenes.empty() || scenes.back().name != machine.scene) scenes.push_back({machine.scene, k, k});
        scenes.back().end = k + 1;
        machine.picture(picture.data());
        meter.add(picture, std::span<const std::uint8_t, 768>(machine.dac.table()));
    });
    ASSERT_EQ(session.run(session.deterministicLoader()).exitCode(), 0) << errors.str();
    ASSERT_EQ(scenes.size(), 10u);

    // Each scene's worst second: the most transitions of each kind within 35 refreshes, of the
    // windows starting in the scene (a window may run on into the next scene).
    const auto& general = meter.transitions(flash::Kind::General);
    const auto& red = meter.transitions(flash::Kind::Red);
    std::printf("[ flash    ] transitions in each scene's worst second, at most %d of each kind\n",
                flash::kMaxTransitionsPerSecond);
    for (const SceneSpan& scene : scenes) {
        const flash::Second g = flash::worstSecond(general, scene.first, scene.end);
        const flash::Second r = flash::worstSecond(red, scene.first, scene.end);
        std::printf("[ flash    ] %-9s worst second: %s; %s\n", scene.name.c_str(), describe("general", g).c_str(),
                    describe("red", r).c_str());
        EXPECT_LE(g.count, flash::kMaxTransitionsPerSecond) << scene.name << ": general flashes";
        EXPECT_LE(r.count, flash::kMaxTransitionsPerSecond) << scene.name << ": red flashes";
    }
}

}  // namespace
