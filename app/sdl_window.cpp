#include "app/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "app/keymap.h"
#include "app/os.h"
#include "app/record/screenshot.h"
#include "app/sdl_view.h"
#include "platform/machine.h"
#include "window_icon.h"

namespace app {

namespace {

constexpr Size kRoomyDesktop{1920, 1080};

// SDL's drivers that draw where nobody sees (asked for by tests): no OpenGL there.
bool unseenDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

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
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (unseenDriver() && !(asked && std::strcmp(asked, SDL_GetCurrentVideoDriver()) == 0)) {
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

// The window's size: --window's within the desktop's usable area, or the default rule's for it
// (host/scaler.h); a display that does not say its area is taken to have room for 800 rows.
Size windowSize(const std::optional<Size>& asked) {
    SDL_Rect bounds{};
    const bool known = SDL_GetDisplayUsableBounds(0, &bounds) == 0 || SDL_GetDisplayBounds(0, &bounds) == 0;
    const Size usable = known && bounds.w > 0 && bounds.h > 0 ? Size{bounds.w, bounds.h} : kRoomyDesktop;
    return asked ? fitWindowSize(*asked, usable) : defaultWindowSize(usable);
}

present::Filter nextFilter(present::Filter filter) {
    const auto names = present::filterNames();
    const auto at =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), present::filterName(filter)) - names.begin());
    return *present::parseFilter(names[(at + 1) % names.size()]);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options, std::string& error,
                                           const std::filesystem::path& screenshotDir) {
    if (!startVideo(error)) return nullptr;
    std::unique_ptr<SdlWindow> win(new SdlWindow);
    const Size size = windowSize(options.window);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const auto create = [&](Uint32 more) {
        return SDL_CreateWindow("demo33", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                flags | more);
    };

    // OpenGL first; where it cannot be used, a window of SDL's renderer, made afresh so that the
    // renderer gets a window without OpenGL's pixel format.
    std::string whyNoGl;
    if (const char* no = SDL_getenv(kNoGlVariable); no && *no) {
        whyNoGl = std::string(kNoGlVariable) + " is set";
    } else if (!unseenDriver()) {
        requestGlContext();
        win->window_ = create(SDL_WINDOW_OPENGL);
        if (!win->window_)
            whyNoGl = SDL_GetError();
        else if (!(win->view_ = openGlView(win->window_, options.vsync, options.filter, whyNoGl))) {
            SDL_DestroyWindow(win->window_);
            win->window_ = nullptr;
        }
    }
    if (!win->view_) {
        SDL_GL_ResetAttributes();  // SDL's renderer asks for the context it needs itself
        win->window_ = create(0);
        if (!win->window_) {
            error = SDL_GetError();
            return nullptr;
        }
        win->view_ = openRendererView(win->window_, options.vsync, options.filter, error);
        if (!win->view_) return nullptr;
        if (!whyNoGl.empty())
            std::cerr << "demo33: no OpenGL for the window (" << whyNoGl << "): drawing through SDL's renderer\n";
    }
    setIcon(win->window_);
    win->indices_.resize(platform::Vga::kPixels);
    win->screenshots_.emplace(screenshotDir);
    if (options.fullscreen) win->toggleFullscreen();  // as F11 does: with or without a window manager
    return win;
}

SdlWindow::~SdlWindow() {
    if (screenshots_) {
        screenshots_->wait();  // a screenshot asked for at the very end is still written and told
        for (const std::string& line : screenshots_->messages()) std::cerr << line << '\n';
    }
    view_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const platform::Machine& machine) {
    machine.picture(indices_.data());
    view_->draw(indices_.data(), machine.dac.table());
    // A filter that cannot be drawn at this size is said once (the title keeps saying it).
    const unsigned bit = 1u << static_cast<unsigned>(view_->filter());
    if (!view_->fallbackReason().empty() && (reportedFallbacks_ & bit) == 0) {
        reportedFallbacks_ |= bit;
        std::cerr << "demo33: " << view_->fallbackReason() << '\n';
    }
}

present::Filter SdlWindow::filter() const { return view_->filter(); }

present::Filter SdlWindow::drawn() const { return view_->drawn(); }

bool SdlWindow::usesGl() const { return view_->usesGl(); }

Size SdlWindow::drawableSize() const { return view_->drawableSize(); }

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
    for (const std::string& line : screenshots_->messages()) std::cerr << line << '\n';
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
                    screenshots_->take(machine, view_->drawableSize(), view_->filter());
                else if (action.host == HostKey::NextFilter)
                    view_->setFilter(nextFilter(view_->filter()));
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
