#pragma once
// The window: the 320 x 400 picture through the DAC at 4:3 display aspect, letterboxed, drawn
// with the filter chosen (--filter, F9 steps through them) through OpenGL where it can be used
// and SDL's renderer where not (app/sdl_view.h), and the keyboard turned into scan codes for the
// show's keyboard handler.
#include <SDL_rect.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/keymap.h"
#include "app/record/screenshot.h"
#include "host/options.h"
#include "host/present/filter.h"
#include "host/scaler.h"

struct SDL_Window;

namespace platform {
class Machine;
}

namespace app {

class WindowView;

// Set (to anything but empty) in the environment, the window draws through SDL's renderer without
// trying OpenGL: the way the fallback is tried on a machine where OpenGL works.
inline constexpr const char* kNoGlVariable = "DEMO33_NO_GL";

class SdlWindow {
public:
    // Opens the window, at --window's size (brought within the desktop) or the default size rule's
    // (host/scaler.h), saving screenshots in `screenshotDir`; nullptr with `error` set when no
    // display can be opened. A line on stderr says when it draws without OpenGL, and why (SDL's
    // dummy and offscreen drivers, which only tests ask for, have none and draw without a word).
    static std::unique_ptr<SdlWindow> open(const Options& options, std::string& error,
                                           const std::filesystem::path& screenshotDir = ".");
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The desktop's refresh rate in Hz, for --fps display; 0 with `error` set when the display does
    // not say it, -1 (`error` set too) when there is no display to open a window on.
    static int displayRate(std::string& error);

    // Shows the machine's current picture; with vsync the present waits for the display.
    void present(const platform::Machine& machine);
    void setTitle(const std::string& title);

    // The filter asked for (--filter, then F9), and the one drawn at the window's size now (sharp
    // where the one asked for cannot be drawn there; stderr says why, once per filter).
    present::Filter filter() const;
    present::Filter drawn() const;
    bool usesGl() const;
    // The window's size in pixels (the size it draws and screenshots are taken at).
    Size drawableSize() const;

    // The host's keys the session carries out (host/keys.h: next scene, scene start, pause, and
    // Esc, which still reaches the show); full screen and the screenshot the window does itself.
    std::function<void(HostKey)> onHostKey;
    // Handles the window's events: keys go to the keyboard port; closing the window asks the
    // show to leave; Alt+Enter and F11 toggle full screen; F12 saves a screenshot; F9 draws with
    // the next filter.
    void poll(platform::Machine& machine);

private:
    SdlWindow() = default;
    void toggleFullscreen();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowView> view_;
    KeyLatch keyLatch_;
    SDL_Rect windowed_{0, 0, 0, 0};  // the window's place before full screen, given back after
    std::optional<ScreenshotSaver> screenshots_;
    std::vector<std::uint8_t> indices_;
    unsigned reportedFallbacks_ = 0;  // a bit for each filter whose fallback stderr was told
};

}  // namespace app
