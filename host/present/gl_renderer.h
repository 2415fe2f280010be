#pragma once
// The looks (filter.h) drawn by the graphics processor: the window's and the page's picture. Each
// refresh goes up as it is, the 320 x 400 indices and the 768-byte 6-bit DAC, and the shaders do
// the rest: the DAC's colours as the processor makes them, the placement (displayRect) and the
// filter, with the processor's own numbers (Presenter is the reference: sharp, smooth and pixel
// come out byte for byte the same, crt within a few levels from the GPU's float arithmetic).
//
// No SDL and no system GL headers: the GL functions come through the caller's loader (gl_api.h),
// and the shaders are one set of GLSL ES 3.00 sources (shaders/) given the version line of the
// dialect at hand. Everything runs on the thread whose GL context is current.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/present/crt.h"
#include "host/present/filter.h"
#include "host/present/gl_api.h"
#include "host/scaler.h"

namespace app::present {

enum class GlDialect { Core33, Es30 };  // desktop OpenGL 3.3 core; OpenGL ES 3.0 and WebGL 2

class GlRenderer {
public:
    // Makes the shaders and textures in the context current on this thread. Returns nullptr and
    // sets `whyNot` (one line for the user) when it cannot (a function missing, a shader refused).
    static std::unique_ptr<GlRenderer> create(GlGetProc getProc, GlDialect dialect, std::string& whyNot);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void setFilter(Filter filter, const CrtParams& crt = {});

    // Uploads the 320 x 400 indices and the 768-byte 6-bit DAC and draws the refresh into the
    // bound framebuffer (0: the window) of `width` x `height` pixels (the drawable size), the
    // 4:3 area placed by displayRect, black around it. Afterwards the same framebuffer is bound;
    // the viewport, the program, the textures and the vertex array are the renderer's, and
    // blending, depth, stencil, scissor, culling and dithering are off.
    void draw(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, int width, int height);

    Filter filter() const { return filter_; }  // the one asked for
    Filter drawn() const { return drawn_; }    // the one drawn at the last draw's size
    // As Presenter's: one line saying why the filter asked for is not drawn at the last draw's
    // size; empty when it is.
    const std::string& fallbackReason() const { return fallbackReason_; }

private:
    struct Programs;
    GlRenderer(const gl::Api& api, GlDialect dialect);
    bool build(std::string& whyNot);
    void resize(int width, int height);
    void drawTaps(const Rect& area, Prescale prescale);
    void drawCrtPasses();

    gl::Api api_;
    GlDialect dialect_;
    std::unique_ptr<Programs> programs_;
    gl::GLuint vertexArray_ = 0, framebuffer_ = 0;
    gl::GLuint indexTexture_ = 0, dacTexture_ = 0, coloursTexture_ = 0, tapsTexture_ = 0;
    gl::GLuint alongTexture_ = 0, glowTexture_ = 0, glowScratch_ = 0, rowsTexture_ = 0, columnsTexture_ = 0;
    int maxTextureSize_ = 0;

    Filter filter_ = kDefaultFilter, drawn_ = kDefaultFilter;
    CrtParams crt_;
    std::string fallbackReason_;
    int width_ = 0, height_ = 0;  // of the last draw; 0: worked out again at the next
    int alongWidth_ = 0;          // alongTexture_'s and columnsTexture_'s width
    int rowsHeight_ = 0;          // rowsTexture_'s width: the area's height
    int tapsWidth_ = 0;           // tapsTexture_'s
    // The glow's blur kernels as the shader takes them: the radius, the taps padded with zeros.
    std::pair<int, std::vector<float>> blurRows_, blurColumns_;
};

}  // namespace app::present
