#include "app/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "app/keymap.h"
#include "app/os.h"
#include "app/record/screenshot.h"
#include "host/argb.h"
#include "platform/machine.h"
#include "window_icon.h"

namespace app {

namespace {

// Starts SDL's video for a display someone can see; false with `error` set when there is none.
bool startVideo(std::string& error) {
    int started = 0;
    {
        // The display libraries under SDL print their own complaints (XDG_RUNTIME_DIR, Wayland)
        // while SDL looks for a display; the user gets our one line with SDL's reason instead.
        QuietErrors quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = SDL_GetError();
        return false;
    }
    // With no display SDL falls back to drawing off screen: nobody would see the show.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display found";
        return false;
    }
    return true;
}

// The program's icon (drawn by make_icon at build time) for the title bar and the task switcher.
void setIcon(SDL_Window* window) {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(demo33_icon::kRgba), demo33_icon::kWidth,
                                           demo33_icon::kHeight, 32, demo33_icon::kWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // the window still works without one
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options, std::string& error) {
    if (!startVideo(error)) return nullptr;
    std::unique_ptr<SdlWindow> win(new SdlWindow);
    const Size size = options.window.value_or(Size{960, 720});
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    win->window_ =
        SDL_CreateWindow("demo33", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!win->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    setIcon(win->window_);
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    win->renderer_ =
        SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, vsync);
    if (!win->renderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(win->renderer_, &info) == 0) {
        win->targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        if (info.max_texture_width > 0) win->maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    }
    win->picture_ = SDL_CreateTexture(win->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      platform::Vga::kWidth, platform::Vga::kHeight);
    if (!win->picture_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureScaleMode(win->picture_, SDL_ScaleModeNearest);
    win->indices_.resize(platform::Vga::kPixels);
    win->pixels_.resize(platform::Vga::kPixels);
    SDL_SetRenderDrawColor(win->renderer_, 0, 0, 0, 255);
    SDL_RenderClear(win->renderer_);
    SDL_RenderPresent(win->renderer_);
    if (options.fullscreen) win->toggleFullscreen();  // as F11 does: with or without a window manager
    return win;
}

SdlWindow::~SdlWindow() {
    screenshots_.wait();  // a screenshot asked for at the very end is still written and told
    for (const std::string& line : screenshots_.messages()) std::cerr << line << '\n';
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const platform::Machine& machine) {
    machine.picture(indices_.data());
    argbPicture(indices_.data(), indices_.size(), machine.dac.table(), pixels_.data());
    SDL_UpdateTexture(picture_, nullptr, pixels_.data(), platform::Vga::kWidth * 4);

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect r = displayRect(outW, outH);
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    // Nearest-neighbour up to a whole multiple, then one filtered scale to the exact size: every
    // source line ends up equally tall, and the edges stay soft instead of jagged.
    const Prescale p = prescaleFor(r.width, r.height, maxTexture_);
    if (targets_ && (p.sx != prescale_.sx || p.sy != prescale_.sy || !prescaled_)) {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       platform::Vga::kWidth * p.sx, platform::Vga::kHeight * p.sy);
        if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        prescale_ = p;
    }
    if (targets_ && prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
    } else {
        SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
}

int SdlWindow::displayRate(std::string& error) {
    if (!startVideo(error)) return -1;
    SDL_DisplayMode mode{};
    const int ok = SDL_GetDesktopDisplayMode(0, &mode);
    if (ok != 0)
        error = SDL_GetError();
    else if (mode.refresh_rate <= 0)
        error = "the display does not say its refresh rate";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void SdlWindow::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void SdlWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        // A window manager makes a window full screen when asked; without one (a bare X server, a
        // kiosk) nobody would, and the picture would be laid out for the screen inside the old
        // window. So the window is first moved and sized to the whole display itself, and its
        // place is kept to be given back exactly.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_.w > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }
}

void SdlWindow::poll(platform::Machine& machine) {
    for (const std::string& line : screenshots_.messages()) std::cerr << line << '\n';
    for (const std::uint8_t byte : keyLatch_.startPoll()) machine.keys.push(byte);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: machine.quitRequested = true; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                const std::uint16_t usage = keyUsage(ev.key.keysym.scancode);
                const KeyAction action =
                    keyAction(usage, down, ev.key.repeat != 0, (ev.key.keysym.mod & KMOD_ALT) != 0);
                if (action.host == HostKey::FullScreen)
                    toggleFullscreen();
                else if (action.host == HostKey::Screenshot)
                    screenshots_.take(machine);
                else if (action.host != HostKey::None && onHostKey)
                    onHostKey(action.host);
                if (!action.toShow) break;
                // The show sees every key, held keys repeating as the keyboard's typematic does.
                for (const std::uint8_t byte : keyLatch_.event(usage, down)) machine.keys.push(byte);
                break;
            }
            default: break;
        }
    }
}

}  // namespace app
