#pragma once
// How the window draws a refresh: through OpenGL with the GPU renderer (host/present/gl_renderer.h)
// where SDL can make a context for it, else through SDL's own renderer with the processor's
// Presenter (host/present/presenter.h). Both draw every filter at the window's drawable size (its
// pixels, which a HiDPI display has more of than the window's size says) and say, as the Presenter
// does, when a filter falls back to the sharp look there.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/options.h"
#include "host/present/filter.h"

struct SDL_Window;

namespace app {

class WindowView {
public:
    virtual ~WindowView() = default;
    // Draws the 320 x 400 colour indices through the 768 DAC components and shows the result
    // (waiting for the display when presenting with vsync).
    virtual void draw(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac) = 0;
    virtual void setFilter(present::Filter filter) = 0;
    virtual present::Filter filter() const = 0;  // the one asked for
    virtual present::Filter drawn() const = 0;   // the one drawn at the present size
    virtual const std::string& fallbackReason() const = 0;
    virtual Size drawableSize() const = 0;
    virtual bool usesGl() const = 0;
};

// Sets what the OpenGL context is asked for; before the window is made, since some systems pick
// the window's pixel format by it.
void requestGlContext();
// The GPU renderer in an OpenGL 3.3 core context (or OpenGL ES 3.0) on `window`, made with
// SDL_WINDOW_OPENGL; nullptr with `whyNot` set (one line) when no context can be made or the
// renderer refuses it.
std::unique_ptr<WindowView> openGlView(SDL_Window* window, bool vsync, present::Filter filter, std::string& whyNot);
// SDL's renderer on `window`; nullptr with `error` set when it cannot be made.
std::unique_ptr<WindowView> openRendererView(SDL_Window* window, bool vsync, present::Filter filter,
                                             std::string& error);

}  // namespace app
