// The window through OpenGL: a context made by SDL (OpenGL 3.3 core, else OpenGL ES 3.0) and the
// GPU renderer, which draws every filter into the window's framebuffer at its drawable size. The
// GL functions come through SDL_GL_GetProcAddress: no loader library is linked.
#include <SDL.h>

#include <algorithm>

#include "app/sdl_view.h"
#include "host/present/gl_renderer.h"

namespace app {

namespace {

void* glProc(const char* name) { return SDL_GL_GetProcAddress(name); }

void requestDialect(present::GlDialect dialect) {
    const bool es = dialect == present::GlDialect::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    // A core context on macOS must be forward compatible; elsewhere this changes nothing we use.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, es ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}

class GlView final : public WindowView {
public:
    GlView(SDL_Window* window, SDL_GLContext context, std::unique_ptr<present::GlRenderer> renderer)
        : window_(window), context_(context), renderer_(std::move(renderer)) {}
    ~GlView() override {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();  // its shaders and textures go while their context is current
        SDL_GL_DeleteContext(context_);
    }
    GlView(const GlView&) = delete;
    GlView& operator=(const GlView&) = delete;

    void draw(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac) override {
        const Size out = drawableSize();
        renderer_->draw(indices, dac, out.width, out.height);
        SDL_GL_SwapWindow(window_);
    }
    void setFilter(present::Filter filter) override { renderer_->setFilter(filter); }
    present::Filter filter() const override { return renderer_->filter(); }
    present::Filter drawn() const override { return renderer_->drawn(); }
    const std::string& fallbackReason() const override { return renderer_->fallbackReason(); }
    Size drawableSize() const override {
        Size out;
        SDL_GL_GetDrawableSize(window_, &out.width, &out.height);
        return {std::max(1, out.width), std::max(1, out.height)};
    }
    bool usesGl() const override { return true; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    std::unique_ptr<present::GlRenderer> renderer_;
};

}  // namespace

void requestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    requestDialect(present::GlDialect::Core33);
}

std::unique_ptr<WindowView> openGlView(SDL_Window* window, bool vsync, present::Filter filter, std::string& whyNot) {
    present::GlDialect dialect = present::GlDialect::Core33;
    requestDialect(dialect);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        const std::string core = SDL_GetError();
        dialect = present::GlDialect::Es30;
        requestDialect(dialect);
        context = SDL_GL_CreateContext(window);
        if (!context) {
            whyNot = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + core;
            return nullptr;
        }
    }
    // With vsync the swap waits for the display; without, it returns at once (a driver may
    // refuse either: the show is paced by its own clock anyway).
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    auto renderer = present::GlRenderer::create(glProc, dialect, whyNot);
    if (!renderer) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    renderer->setFilter(filter);
    return std::make_unique<GlView>(window, context, std::move(renderer));
}

}  // namespace app
