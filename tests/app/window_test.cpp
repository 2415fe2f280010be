#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/record/png_writer.h"
#include "app/run.h"
#include "app/sdl_audio.h"
#include "app/sdl_window.h"
#include "host/present/presenter.h"
#include "platform/machine.h"
#include "support/test_system.h"

namespace {

TEST(AudioClock, HeardFramesAllowForTwoBuffersAndGrowWithTheClock) {
    const struct {
        std::uint64_t pulled, since, previous, heard;
    } cases[] = {
        {0, 0, 0, 0},           // nothing yet
        {1024, 500, 0, 0},      // the first buffer is still on its way
        {3072, 0, 0, 1024},     // third pull: the first buffer has been heard
        {3072, 600, 0, 1624},   // and the second is playing
        {3072, 5000, 0, 2048},  // but never past the buffer just pulled
        {3072, 0, 1900, 1900},  // nor back from an earlier answer
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::estimateHeard(c.pulled, 1024, c.since, c.previous), c.heard)
            << c.pulled << " " << c.since << " " << c.previous;
}

// The title names the scene, its place, the rate and the filter in plain ASCII: a title bar that
// takes titles as Latin-1 shows it as it is.
TEST(Window, TitleNamesSceneRateFilterAndPauseInAscii) {
    using F = app::present::Filter;
    const struct {
        int scene, fps;
        bool paused;
        F filter, drawn;
        const char* title;
    } cases[] = {
        {-1, 35, false, F::Sharp, F::Sharp, "demo33 - 35 fps - sharp"},
        {0, 35, false, F::Pixel, F::Pixel, "demo33 - alku (1/10) - 35 fps - pixel"},
        {5, 144, true, F::Crt, F::Crt, "demo33 - kellik (6/10) - 144 fps - crt - paused"},
        {9, 0, false, F::Crt, F::Sharp, "demo33 - sorkki (10/10) - unpaced - crt (window too small, drawn sharp)"},
    };
    for (const auto& c : cases) {
        const std::string title = app::windowTitle(c.scene, c.fps, c.paused, c.filter, c.drawn);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(std::all_of(title.begin(), title.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }));
    }
}

// The window on SDL's dummy video driver: no display needed.
TEST(Window, KeysAndClosingReachTheMachine) {
    testsupport::setEnv("SDL_VIDEODRIVER", "dummy");
    std::string error;
    app::Options options;
    options.window = app::Size{400, 300};
    auto window = app::SdlWindow::open(options, error);
    if (!window) GTEST_SKIP() << "no dummy video: " << error;

    platform::Machine machine;
    std::vector<std::uint8_t> seen;
    machine.keys.vector = [&] { seen.push_back(machine.keys.in60()); };
    window->present(machine);

    auto key = [](SDL_Scancode sc, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.scancode = sc;
        SDL_PushEvent(&ev);
    };
    // PageDown, PageUp and Space are the host's: they never reach the show's keyboard handler.
    // Esc is told to the host too (it ends a paused show) and reaches the show.
    std::vector<app::HostKey> hostKeys;
    window->onHostKey = [&](app::HostKey k) { hostKeys.push_back(k); };
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_PAGEDOWN, true);
    key(SDL_SCANCODE_PAGEDOWN, false);
    key(SDL_SCANCODE_UP, true);
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_PAGEUP, true);
    key(SDL_SCANCODE_ESCAPE, false);
    window->poll(machine);
    machine.keys.deliverPending();
    // Esc was tapped within one poll: its release waits for the next one, so the show sees it down.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x01, 0xE0, 0x48}));
    using HK = app::HostKey;
    EXPECT_EQ(hostKeys, (std::vector<HK>{HK::Escape, HK::NextScene, HK::Pause, HK::SceneStart}));
    EXPECT_FALSE(machine.quitRequested);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->poll(machine);
    machine.keys.deliverPending();
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x01, 0xE0, 0x48, 0x81}));
    EXPECT_TRUE(machine.quitRequested);
    window->present(machine);
}

// F9 steps through the filters in their order, and the title's filter follows; F12 saves what the
// window shows: its drawable size, its filter, the Presenter's picture (the window here draws
// through SDL's renderer: the dummy driver has no OpenGL).
TEST(Window, NextFilterKeyAndScreenshotOfWhatTheWindowShows) {
    using F = app::present::Filter;
    testsupport::setEnv("SDL_VIDEODRIVER", "dummy");
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("demo33_window_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    std::string error;
    app::Options options;
    options.window = app::Size{640, 480};
    options.filter = F::Smooth;
    auto window = app::SdlWindow::open(options, error, dir);
    if (!window) GTEST_SKIP() << "no dummy video: " << error;
    EXPECT_FALSE(window->usesGl());

    platform::Machine machine;
    machine.vga.setMode(0x13);  // stripes of two colours, each line shown twice
    for (std::uint16_t off = 0; off < 64000; ++off) machine.vga.write(off, (off % 320) / 7 % 2 ? 5 : 6);
    machine.dac.set(5, 63, 40, 0);
    machine.dac.set(6, 0, 16, 63);
    window->present(machine);
    EXPECT_EQ(window->filter(), F::Smooth);

    auto key = [](SDL_Scancode sc) {
        for (const bool down : {true, false}) {
            SDL_Event ev{};
            ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.keysym.scancode = sc;
            SDL_PushEvent(&ev);
        }
    };
    std::vector<F> seen;
    for (int n = 0; n < 3; ++n) {
        key(SDL_SCANCODE_F9);
        window->poll(machine);
        window->present(machine);
        seen.push_back(window->filter());
        // 480 rows are too few for crt's beams (2.5 rows a line): the window draws sharp there.
        EXPECT_EQ(window->drawn(), seen.back() == F::Crt ? F::Sharp : seen.back());
    }
    EXPECT_EQ(seen, (std::vector<F>{F::Crt, F::Sharp, F::Pixel}));

    key(SDL_SCANCODE_F12);
    window->poll(machine);
    const app::Size size = window->drawableSize();
    window.reset();  // waits for the screenshot
    app::RgbImage shot;
    ASSERT_TRUE(app::readPng(dir / "demo33-0001.png", shot, error)) << error;
    EXPECT_EQ(shot.width, size.width);
    EXPECT_EQ(shot.height, size.height);
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    machine.picture(indices.data());
    auto picture = [&](F filter) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
        app::present::Presenter(size.width, size.height, filter)
            .present(indices.data(), machine.dac.table(), rgb.data());
        return rgb;
    };
    EXPECT_TRUE(shot.rgb == picture(F::Pixel));
    EXPECT_FALSE(shot.rgb == picture(F::Sharp));
    std::filesystem::remove_all(dir);
}

}  // namespace
