#pragma once
// A GL context for the renderer's tests and its measuring program: a hidden SDL window on an
// Xvfb server started for this process (Mesa's software OpenGL, llvmpipe), and a framebuffer of
// the size asked for to draw into and read back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/present/gl_api.h"
#include "host/present/gl_renderer.h"

namespace gltest {

class GlContext {
public:
    // A context of `dialect` (desktop OpenGL 3.3 core or OpenGL ES 3.0), current on this thread.
    // Null, with the reason in `whyNot`, when there is no Xvfb or no such context.
    static std::unique_ptr<GlContext> open(app::present::GlDialect dialect, std::string& whyNot);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    static app::present::GlGetProc getProc();
    const app::present::gl::Api& api() const { return api_; }
    std::string rendererName() const;  // GL_RENDERER and GL_VERSION

    // Binds a framebuffer of width x height RGBA bytes (made again when the size changes) and
    // returns its name.
    app::present::gl::GLuint target(int width, int height);
    // What was drawn into it: width x height pixels of red, green, blue bytes, line 0 at the top.
    std::vector<std::uint8_t> read();

private:
    GlContext() = default;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    app::present::gl::Api api_;
    app::present::gl::GLuint framebuffer_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace gltest
