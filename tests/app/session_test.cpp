#include "host/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/keymap.h"
#include "app/sdl_window.h"
#include "demo33/facts.h"
#include "host/argb.h"
#include "host/pacer.h"
#include "host/stats.h"
#include "platform/files.h"

namespace {

TEST(KeyMap, SetOneCodesForPressAndRelease) {
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        SDL_Scancode key;
        Bytes down, up;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        {SDL_SCANCODE_F13, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::scanCodeBytes(c.key, true), c.down) << static_cast<int>(c.key);
        EXPECT_EQ(app::scanCodeBytes(c.key, false), c.up) << static_cast<int>(c.key);
    }
}

// The window's ARGB words and the page's RGBA bytes carry the same colours for each index.
// A tap between two polls (two refreshes) reaches the show as a press, and the release one poll
// later; a key held across polls is released at once, and repeats pass as they come.
TEST(KeyMap, TapBetweenTwoRefreshesStaysDownForOne) {
    using Bytes = std::vector<std::uint8_t>;
    app::KeyLatch latch;
    EXPECT_EQ(latch.startPoll(), Bytes{});
    EXPECT_EQ(latch.event(SDL_SCANCODE_ESCAPE, true), Bytes{0x01});
    EXPECT_EQ(latch.event(SDL_SCANCODE_ESCAPE, false), Bytes{});  // tapped: held back
    EXPECT_EQ(latch.startPoll(), Bytes{0x81});                    // released at the next refresh
    EXPECT_EQ(latch.startPoll(), Bytes{});

    EXPECT_EQ(latch.event(SDL_SCANCODE_RIGHT, true), (Bytes{0xE0, 0x4D}));
    EXPECT_EQ(latch.event(SDL_SCANCODE_RIGHT, true), (Bytes{0xE0, 0x4D}));  // typematic repeat
    EXPECT_EQ(latch.startPoll(), Bytes{});
    EXPECT_EQ(latch.event(SDL_SCANCODE_RIGHT, false), (Bytes{0xE0, 0xCD}));  // held across a refresh
}

TEST(WindowPicture, ArgbAndRgbaPixelsFromTheDac) {
    std::array<std::uint8_t, 768> dac{};
    dac[3 * 1] = 63;                                          // 1: red
    dac[3 * 200 + 1] = 32;                                    // 200: half green
    dac[3 * 255] = dac[3 * 255 + 1] = dac[3 * 255 + 2] = 63;  // 255: white
    const std::uint8_t indices[] = {0, 1, 200, 255, 1};
    std::uint32_t argb[5];
    std::uint8_t rgba[20];
    app::argbPicture(indices, 5, dac, argb);
    app::rgbaPicture(indices, 5, dac, rgba);
    const std::uint32_t wantArgb[] = {0xFF000000u, 0xFFFF0000u, 0xFF008200u, 0xFFFFFFFFu, 0xFFFF0000u};
    const std::uint8_t wantRgba[] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 130, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(argb[i], wantArgb[i]) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rgba[i], wantRgba[i]) << i;
}

TEST(WindowPicture, DacScaleLetterboxAndEvenLines) {
    EXPECT_EQ(app::dacTo8(0), 0);
    EXPECT_EQ(app::dacTo8(63), 255);
    EXPECT_EQ(app::dacTo8(32), 130);

    const app::Rect wide = app::displayRect(1920, 1080);
    EXPECT_EQ(wide.width, 1440);
    EXPECT_EQ(wide.height, 1080);
    EXPECT_EQ(wide.x, 240);
    EXPECT_EQ(wide.y, 0);
    const app::Rect tall = app::displayRect(800, 1000);
    EXPECT_EQ(tall.width, 800);
    EXPECT_EQ(tall.height, 600);
    EXPECT_EQ(tall.y, 200);

    // 1440 x 1080 from 320 x 400: 5 x 3 in whole steps, then filtered down.
    const app::Prescale p = app::prescaleFor(1440, 1080, 8192);
    EXPECT_EQ(p.sx, 5);
    EXPECT_EQ(p.sy, 3);
    const app::Prescale small = app::prescaleFor(200, 150, 8192);
    EXPECT_EQ(small.sx, 1);
    EXPECT_EQ(small.sy, 1);
    const app::Prescale capped = app::prescaleFor(8000, 6000, 2048);
    EXPECT_EQ(capped.sx, 6);
    EXPECT_EQ(capped.sy, 5);
}

// The pacer on a fake clock: every sleep oversleeps by a random amount, every refresh does a
// random amount of work, and still refresh k starts at start + k / fps (to within the last
// oversleep), never drifting and never late.
TEST(Pacer, KeepsAFixedScheduleThroughOversleeps) {
    using std::chrono::nanoseconds;
    nanoseconds now{1'000'000'000};
    std::mt19937 random(33);
    std::uniform_int_distribution<std::int64_t> oversleep(0, 3'000'000), work(0, 20'000'000);
    app::Pacer pacer(
        35, [&] { return now; }, [&](nanoseconds d) { now += d + nanoseconds(oversleep(random)); });
    pacer.wait();  // the first refresh starts the schedule
    const nanoseconds start = now;
    constexpr std::int64_t kRefreshes = 10'000;
    for (std::int64_t k = 1; k <= kRefreshes; ++k) {
        now += nanoseconds(work(random));
        pacer.wait();
        const nanoseconds due = start + nanoseconds(k * 1'000'000'000 / 35);
        ASSERT_GE(now, due) << "refresh " << k;
        ASSERT_LE(now, due + nanoseconds(3'000'000)) << "refresh " << k;
    }
    EXPECT_EQ(pacer.late(), 0u);

    // Unpaced: never sleeps.
    app::Pacer unpaced(
        0, [&] { return now; }, [&](nanoseconds) { FAIL() << "an unpaced run slept"; });
    unpaced.wait();
    unpaced.wait();
}

TEST(Pacer, StartsAfreshWhenMoreThanAPeriodBehindOrRestarted) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    nanoseconds now{0};
    std::vector<nanoseconds> sleeps;
    app::Pacer pacer(
        40, [&] { return now; }, [&](nanoseconds d) { sleeps.push_back(d), now += d; });
    pacer.wait();
    now += milliseconds(10);
    pacer.wait();  // due at 25 ms: sleeps 15
    now += milliseconds(40);
    pacer.wait();  // 65 ms, due at 50: behind by less than a period, so no sleep and no new schedule
    now += milliseconds(5);
    pacer.wait();  // 70 ms, due at 75: the lost time is made up
    EXPECT_EQ(sleeps, (std::vector<nanoseconds>{milliseconds(15), milliseconds(5)}));
    EXPECT_EQ(pacer.late(), 0u);

    now += milliseconds(200);  // a stall: 275 ms, due at 100
    pacer.wait();
    EXPECT_EQ(pacer.late(), 1u);
    EXPECT_EQ(sleeps.size(), 2u) << "no rushing through the missed refreshes, no sleep either";
    now += milliseconds(1);
    pacer.wait();  // the new schedule: due 25 ms after the stall
    EXPECT_EQ(sleeps.back(), milliseconds(24));

    // After a pause the schedule starts again at the next refresh, and nothing is counted late.
    now += milliseconds(5000);
    pacer.restart();
    pacer.wait();
    now += milliseconds(2);
    pacer.wait();
    EXPECT_EQ(sleeps.back(), milliseconds(23));
    EXPECT_EQ(pacer.late(), 1u);
}

TEST(RunStats, OneLineOfRatesIntervalsAndLags) {
    app::RunStats stats;
    std::chrono::nanoseconds t{0};
    // 100 intervals: 98 of 28 ms, one of 40 ms, one of 60 ms; a pause in between does not count.
    stats.refresh(t);
    for (int i = 0; i < 98; ++i) stats.refresh(t += std::chrono::milliseconds(28));
    stats.gap();
    stats.refresh(t += std::chrono::seconds(10));
    stats.refresh(t += std::chrono::milliseconds(40));
    stats.refresh(t += std::chrono::milliseconds(60));
    stats.lag(1.0), stats.lag(3.0), stats.lag(5.5);
    stats.setLate(2);
    stats.setUnderruns(1);
    EXPECT_EQ(stats.line(),
              "stats: 102 refreshes, 35.16 per second; frame interval median 28.00 ms, 99th percentile 40.00 ms, "
              "max 60.00 ms; 2 late; 1 audio underruns; music position behind the audio played: median 3.0 ms, "
              "max 5.5 ms");
    EXPECT_EQ(app::RunStats().line().find("stats: 0 refreshes, 0.00 per second"), 0u);
}

class DataSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("demo33_search_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        for (const char* d : {"cwd", "bundled", "explicit"}) std::filesystem::create_directories(root_ / d);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "cwd");
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }
    void file(const std::string& where, std::uintmax_t size) {
        std::ofstream(root_ / where, std::ios::binary).put('\0');
        std::filesystem::resize_file(root_ / where, size);
    }
    std::filesystem::path root_, previous_;
};

TEST_F(DataSearch, OptionThenCurrentDirectoryThenBundled) {
    file("bundled/data.dat", 10);
    file("bundled/piisli.s3m", 10);
    file("cwd/piisli.s3m", 10);
    platform::DataFiles files;
    app::Options options;
    app::configureFiles(files, options, root_ / "bundled");
    EXPECT_EQ(files.resolve("data.dat"), root_ / "bundled/data.dat");
    EXPECT_EQ(files.resolve("piisli.s3m"), std::filesystem::path("./piisli.s3m"));
    options.musicFile = (root_ / "explicit/any.s3m").string();
    app::configureFiles(files, options, root_ / "bundled");
    EXPECT_EQ(files.resolve("piisli.s3m"), root_ / "explicit/any.s3m");  // even before it exists
}

TEST_F(DataSearch, ArchiveRefusedWhenMissingOrShort) {
    platform::DataFiles files;
    app::Options options;
    app::configureFiles(files, options, root_ / "bundled");
    std::ostringstream errors;
    EXPECT_EQ(app::checkArchive(files, errors), 2);
    EXPECT_NE(errors.str().find("data.dat: picture archive not found"), std::string::npos) << errors.str();

    file("cwd/data.dat", demo33::kArchiveBytes - 1);
    errors.str("");
    EXPECT_EQ(app::checkArchive(files, errors), 100);
    EXPECT_NE(errors.str().find("too short: 1442011 bytes"), std::string::npos) << errors.str();

    file("cwd/data.dat", demo33::kArchiveBytes);
    errors.str("");
    EXPECT_EQ(app::checkArchive(files, errors), 0);
    EXPECT_EQ(errors.str(), "");
}

}  // namespace

// The window, the recorder and the web page place and enlarge the picture by one rule. The page's
// script repeats it (web/page/layout.js), and its node test reads this same table.
TEST(WindowPicture, LayoutTableSharedWithThePage) {
    std::ifstream table(std::string(DEMO33_TESTS_DIR) + "/app/layout_table.txt");
    ASSERT_TRUE(table) << "tests/app/layout_table.txt";
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        int width = 0, height = 0, x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
        ASSERT_TRUE(in >> width >> height >> x >> y >> w >> h >> sx >> sy) << line;
        const app::Rect r = app::displayRect(width, height);
        const app::Prescale p = app::prescaleFor(r.width, r.height);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height, p.sx, p.sy}), (std::vector<int>{x, y, w, h, sx, sy}))
            << width << "x" << height;
        ++rows;
    }
    EXPECT_GE(rows, 10);
}

// The window opens where every source line gets the same whole number of rows, as large as the
// desktop's usable area takes with the window's frame; a size asked for keeps its shape when it
// has to shrink to fit.
TEST(WindowPicture, WindowSizeFitsTheDesktop) {
    const struct {
        app::Size usable, asked, opened;
    } cases[] = {
        {{640, 480}, {}, {533, 400}},      // not even 800 rows fit
        {{1280, 770}, {}, {533, 400}},     // a laptop's 1280 x 800 less its panel
        {{1082, 864}, {}, {533, 400}},     // one column short of 1067 x 800 with the frame
        {{1083, 864}, {}, {1067, 800}},    // just enough
        {{1920, 1040}, {}, {1067, 800}},   // full HD less a panel
        {{2560, 1400}, {}, {1600, 1200}},  // 1440p
        {{3840, 2100}, {}, {2667, 2000}},  // 4K less a panel: five rows a line
        {{1080, 1856}, {}, {533, 400}},    // a portrait screen too narrow for 1067 columns
        {{1920, 1080}, {800, 600}, {800, 600}},
        {{1920, 1080}, {1904, 1016}, {1904, 1016}},  // exactly the room there is
        {{1920, 1080}, {4000, 3000}, {1355, 1016}},  // too tall: the height decides
        {{1920, 1080}, {3000, 500}, {1904, 317}},    // too wide: the width decides
        {{1920, 1080}, {2000, 900}, {1904, 857}},
    };
    for (const auto& c : cases) {
        const app::Size got =
            c.asked.width > 0 ? app::fitWindowSize(c.asked, c.usable) : app::defaultWindowSize(c.usable);
        EXPECT_EQ((std::vector<int>{got.width, got.height}), (std::vector<int>{c.opened.width, c.opened.height}))
            << c.usable.width << "x" << c.usable.height << " asked " << c.asked.width << "x" << c.asked.height;
        if (c.asked.width == 0) {
            EXPECT_EQ(got.height % 400, 0);
        }
    }
}
