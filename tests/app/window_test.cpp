#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "app/sdl_audio.h"
#include "app/sdl_window.h"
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

// The title names the scene, its place and the rate in plain ASCII: a title bar that takes titles
// as Latin-1 shows it as it is.
TEST(Window, TitleNamesSceneRateAndPauseInAscii) {
    const struct {
        int scene, fps;
        bool paused;
        const char* title;
    } cases[] = {
        {-1, 35, false, "demo33 - 35 fps"},
        {0, 35, false, "demo33 - alku (1/10) - 35 fps"},
        {5, 144, true, "demo33 - kellik (6/10) - 144 fps - paused"},
        {9, 0, false, "demo33 - sorkki (10/10) - unpaced"},
    };
    for (const auto& c : cases) {
        const std::string title = app::windowTitle(c.scene, c.fps, c.paused);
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

}  // namespace
