#include "app/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "host/argb.h"
#include "app/keymap.h"
#include "app/record/screenshot.h"
#include "platform/machine.h"

namespace app {


std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // With no display SDL falls back to drawing off screen: nobody would see the show.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display found";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> win(new SdlWindow);
    const Size size = options.window.value_or(Size{960, 720});
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win->window_ = SDL_CreateWindow("demo33", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                    size.height, flags);
    if (!win->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, 0);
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
    return win;
}

SdlWindow::~SdlWindow() {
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

void SdlWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::poll(platform::Machine& machine) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                machine.quitRequested = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                const SDL_Scancode sc = ev.key.keysym.scancode;
                if (down && ev.key.repeat == 0) {
                    if (sc == SDL_SCANCODE_F11 ||
                        (sc == SDL_SCANCODE_RETURN && (ev.key.keysym.mod & KMOD_ALT) != 0)) {
                        toggleFullscreen();
                    } else if (sc == SDL_SCANCODE_F12) {
                        std::string error;
                        const std::string where = saveScreenshot(machine, error);
                        if (where.empty())
                            std::cerr << "demo33: screenshot not saved: " << error << '\n';
                        else
                            std::cerr << "demo33: screenshot saved to " << where << '\n';
                    }
                }
                // The show sees every key, held keys repeating as the keyboard's typematic does.
                for (const std::uint8_t byte : scanCodeBytes(sc, down)) machine.keys.push(byte);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace app
