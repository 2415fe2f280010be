/*
 * Gives tests an OpenGL or OpenGL ES context in a hidden SDL window on a private Xvfb display, and
 * when none can be had it reports why through whyNot rather than failing. The X server is a
 * process-wide singleton, started by the first open and stopped at exit. After open, target binds
 * an offscreen framebuffer whose texture has the requested size, the test draws, and read returns
 * that framebuffer as top-down RGB. The destructor deletes the GL objects before their context,
 * and the window last.
 */
#include "gl_context.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>

#include "app/child_process.h"
#include "support/test_system.h"

namespace gltest {

namespace gl = app::present::gl;

namespace {

// Passed as the texture's internal format in target.
constexpr gl::GLenum kRgba8 = 0x8058;

// The X server, started at the first context and ended with the process.
class Xvfb {
public:
    // A function-local static is started once, on the first call, and destroyed at exit, so every
    // context shares one display.
    static Xvfb& get() {
        static Xvfb server;
        return server;
    }
    const std::string& display() const { return display_; }
    const std::string& whyNot() const { return whyNot_; }

    // child_ is null when Xvfb was not installed. Otherwise the server gets SIGTERM and up to 10 s
    // to exit.
    ~Xvfb() {
        if (!child_) return;
        child_->signal(SIGTERM);
        child_->finish(std::chrono::seconds(10));
    }

private:
    Xvfb() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) {
            whyNot_ = "/usr/bin/Xvfb is not installed (scripts/setup-debian.sh installs it)";
            return;
        }
        // With -displayfd 1, Xvfb picks a free display number and writes it on stdout, which
        // avoids clashes between parallel runs.
        child_ = std::make_unique<childtest::Child>(std::vector<std::string>{
            "/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        const auto& out = child_->out();
        // The wait is for a whole line, up to 20 s. On a timeout, display_ stays empty, and that
        // is what open checks.
        if (!child_->waitFor([&] { return out.find('\n') != std::string::npos; }, std::chrono::seconds(20))) {
            whyNot_ = "Xvfb did not start: " + child_->err().substr(0, 200);
            return;
        }
        display_ = ":" + out.substr(0, out.find('\n'));
    }

    std::unique_ptr<childtest::Child> child_;
    std::string display_, whyNot_;
};

void* sdlGetProc(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

app::present::GlGetProc GlContext::getProc() { return sdlGetProc; }

std::unique_ptr<GlContext> GlContext::open(app::present::GlDialect dialect, std::string& whyNot) {
    Xvfb& x = Xvfb::get();
    if (x.display().empty()) {
        whyNot = x.whyNot();
        return nullptr;
    }
    // The environment must be set before SDL initialises video. Once video is up, later calls
    // reuse it as it is.
    testsupport::setEnv("DISPLAY", x.display());
    testsupport::setEnv("SDL_VIDEODRIVER", "x11");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = std::string("SDL has no video on Xvfb: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext);
    const bool es = dialect == app::present::GlDialect::Es30;
    // Resetting the attributes keeps an earlier dialect's profile or version from carrying over to
    // this context.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    // The window only carries the context; drawing goes to the framebuffer made by target.
    SDL_Window* window = SDL_CreateWindow("gl test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The window is stored before the null check so that the returned-null path's destructor can
    // clean up whatever was made.
    c->window_ = window;
    if (window == nullptr) {
        whyNot = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(window);
    if (c->context_ == nullptr) {
        whyNot = std::string("no ") + (es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError();
        return nullptr;
    }
    std::string missing;
    // On failure, load names the first entry point it could not resolve.
    if (!c->api_.load(sdlGetProc, missing)) {
        whyNot = "the context has no " + missing;
        return nullptr;
    }
    return c;
}

GlContext::~GlContext() {
    if (context_ != nullptr) {
        if (framebuffer_ != 0) api_.DeleteFramebuffers(1, &framebuffer_);
        if (texture_ != 0) api_.DeleteTextures(1, &texture_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    // SDL's video stays up for the next context: the X11 driver does not start again in the same
    // process once it has been shut down.
    if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

std::string GlContext::rendererName() const {
    const auto text = [&](gl::GLenum name) {
        const gl::GLubyte* s = api_.GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(gl::kRenderer) + ", " + text(gl::kVersion);
}

// The texture is remade only when the size changes, while the framebuffer is generated once and
// reused. A second target(320, 200) only binds.
gl::GLuint GlContext::target(int width, int height) {
    if (width != width_ || height != height_) {
        if (framebuffer_ == 0) api_.GenFramebuffers(1, &framebuffer_);
        if (texture_ != 0) api_.DeleteTextures(1, &texture_);
        api_.GenTextures(1, &texture_);
        api_.BindTexture(gl::kTexture2D, texture_);
        api_.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(kRgba8), width, height, 0, gl::kRgba,
                        gl::kUnsignedByte, nullptr);
        api_.BindFramebuffer(gl::kFramebuffer, framebuffer_);
        api_.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, texture_, 0);
        width_ = width;
        height_ = height;
    }
    api_.BindFramebuffer(gl::kFramebuffer, framebuffer_);
    return framebuffer_;
}

// Reads the size set by the last target. ReadPixels starts at the bottom row, so rows are flipped
// (with a height of 4, output row 0 comes from GL row 3), and alpha is dropped.
std::vector<std::uint8_t> GlContext::read() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    api_.BindFramebuffer(gl::kFramebuffer, framebuffer_);
    api_.PixelStorei(gl::kPackAlignment, 1);
    api_.ReadPixels(0, 0, width_, height_, gl::kRgba, gl::kUnsignedByte, rgba.data());
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* from = &rgba[static_cast<std::size_t>(height_ - 1 - y) * width_ * 4];
        std::uint8_t* to = &rgb[static_cast<std::size_t>(y) * width_ * 3];
        for (int x = 0; x < width_; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return rgb;
}

}  // namespace gltest
