#pragma once
// The window: the 320 x 400 picture through the DAC at 4:3 display aspect, letterboxed, and
// the keyboard turned into scan codes for the show's keyboard handler.
#include <SDL_rect.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/keymap.h"
#include "app/record/screenshot.h"
#include "host/options.h"
#include "host/scaler.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {
class Machine;
}

namespace app {

class SdlWindow {
public:
    // Opens the window; nullptr with `error` set when no display can be opened.
    static std::unique_ptr<SdlWindow> open(const Options& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The desktop's refresh rate in Hz, for --fps display; 0 with `error` set when the display does
    // not say it, -1 (`error` set too) when there is no display to open a window on.
    static int displayRate(std::string& error);

    // Shows the machine's current picture; with vsync the present waits for the display.
    void present(const platform::Machine& machine);
    void setTitle(const std::string& title);

    // The host's keys the session carries out (host/keys.h: next scene, scene start, pause, and
    // Esc, which still reaches the show); full screen and the screenshot the window does itself.
    std::function<void(HostKey)> onHostKey;
    // Handles the window's events: keys go to the keyboard port; closing the window asks the
    // show to leave; Alt+Enter and F11 toggle full screen; F12 saves a screenshot.
    void poll(platform::Machine& machine);

private:
    SdlWindow() = default;
    void toggleFullscreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;    // 320 x 400, nearest sampling
    SDL_Texture* prescaled_ = nullptr;  // integer multiple of the picture, linear sampling
    Prescale prescale_{0, 0};
    KeyLatch keyLatch_;
    SDL_Rect windowed_{0, 0, 0, 0};  // the window's place before full screen, given back after
    ScreenshotSaver screenshots_;
    bool targets_ = false;  // the renderer can draw into textures
    int maxTexture_ = 4096;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace app
