/*
 * Draws an indexed picture and its 256-entry DAC palette into the caller's framebuffer with
 * OpenGL, in the look the Filter selects. create loads the function table, and build compiles
 * every program, fixes their sampler units and makes the fixed-size textures. Each draw uploads
 * the indices and palette and calls resize when the output size differs from width_/height_.
 * resize sets size-dependent uniforms and redraws the lookup textures. draw then runs off-screen
 * passes into framebuffer_ and finishes with one full-screen pass into the caller's framebuffer,
 * whose binding it saves and restores. setFilter zeroes width_/height_ so that the next draw calls
 * resize again.
 */
#include "host/present/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "host/present/pixel.h"
#include "host/present/presenter.h"
#include "host/scaler.h"
#include "present_shaders.h"

namespace app::present {

using namespace gl;

// Stops at the first name the loader cannot find. The functions loaded before that one stay
// filled, and the rest keep their null.
bool Api::load(GlGetProc getProc, std::string& missing) {
    // memcpy copies sizeof(void*) bytes into a function pointer, which is only whole when the two
    // kinds have the same size.
    static_assert(sizeof(void*) == sizeof(void (*)()), "function and object pointers differ in size");
    // A function pointer from the loader's object pointer, copied as it is (the cast between the
    // two kinds is only conditionally supported).
#define DEMO33_GL_LOAD(ret, name, params)             \
    if (void* address = getProc("gl" #name)) {        \
        std::memcpy(&name, &address, sizeof address); \
    } else {                                          \
        missing = "gl" #name;                         \
        return false;                                 \
    }
    // Expands to one if/else per listed function, in list order, so `missing` names the earliest
    // absent function.
    DEMO33_GL_FUNCTIONS(DEMO33_GL_LOAD)
#undef DEMO33_GL_LOAD
    return true;
}

namespace {

// The source picture's size and the glow grid's size come from the CPU scalers, so both paths work
// on the same grids.
constexpr int kSourceWidth = Scaler::kSourceWidth;
constexpr int kSourceHeight = Scaler::kSourceHeight;
constexpr int kGlowWidth = CrtScaler::kGlowWidth;
constexpr int kGlowHeight = CrtScaler::kGlowHeight;
// The blur shader's kernel array (crt_blur.frag.glsl): radius 32, a glow of up to 42 line pitches.
constexpr int kMaxKernel = 65;

// Texture units: each pass samples only units no pass draws into at the same time.
enum Unit : int {
    // Enumerators count from 0 and are added to kTexture0, so kIndicesUnit is unit 0 and
    // kColumnsUnit is unit 8.
    kIndicesUnit,
    kDacUnit,
    kAlongUnit,
    kGlowUnit,
    kBlurSourceUnit,
    kColoursUnit,
    kTapsUnit,
    kRowsUnit,
    kColumnsUnit
};

// The first line of a driver's log, for a one-line message.
std::string firstLine(std::string log) {
    // Keeps everything before the first newline, or the whole log when there is none.
    log.erase(std::find(log.begin(), log.end(), '\n'), log.end());
    while (!log.empty() && (log.back() == '\r' || log.back() == ' ' || log.back() == '\0')) log.pop_back();
    return log;
}

}  // namespace

// Kept behind a unique_ptr. A zero handle means the program was never made, and all() yields the
// nine handles in one fixed order for build's loops and the destructor.
struct GlRenderer::Programs {
    GLuint colours = 0, taps = 0, scaled = 0, pixel = 0, along = 0, glowCells = 0, blur = 0, crtRows = 0, crt = 0;
    std::array<GLuint*, 9> all() {
        return {&colours, &taps, &scaled, &pixel, &along, &glowCells, &blur, &crtRows, &crt};
    }
};

GlRenderer::GlRenderer(const Api& api, GlDialect dialect)
    : api_(api), dialect_(dialect), programs_(std::make_unique<Programs>()) {}

// Deletes only non-zero handles. This also runs when build fails part-way, which frees whatever
// was made before the failure.
GlRenderer::~GlRenderer() {
    for (GLuint* program : programs_->all())
        if (*program != 0) api_.DeleteProgram(*program);
    const GLuint textures[] = {indexTexture_, dacTexture_,  coloursTexture_, tapsTexture_,   alongTexture_,
                               glowTexture_,  glowScratch_, rowsTexture_,    columnsTexture_};
    for (const GLuint t : textures)
        if (t != 0) api_.DeleteTextures(1, &t);
    if (framebuffer_ != 0) api_.DeleteFramebuffers(1, &framebuffer_);
    if (vertexArray_ != 0) api_.DeleteVertexArrays(1, &vertexArray_);
}

// On failure, returns null and fills whyNot. A null loader gives "OpenGL has no function loader";
// a missing function gives, for example, "OpenGL has no glViewport".
std::unique_ptr<GlRenderer> GlRenderer::create(GlGetProc getProc, GlDialect dialect, std::string& whyNot) {
    Api api;
    std::string missing;
    if (getProc == nullptr || !api.load(getProc, missing)) {
        whyNot = "OpenGL has no " + (missing.empty() ? std::string("function loader") : missing);
        return nullptr;
    }
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(api, dialect));
    // Returning null here destroys the renderer, and its destructor frees what build had made.
    if (!renderer->build(whyNot)) return nullptr;
    return renderer;
}

namespace {

// A texture of `width` x `height` texels that is read texel by texel (texelFetch) only.
GLuint makeTexture(const Api& gl, GLenum internalFormat, GLenum format, int width, int height) {
    // Binds the new texture on whatever unit is active and leaves it bound there, so callers
    // select the unit first.
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(kTexture2D, t);
    gl.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kNearest));
    gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kNearest));
    gl.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
    gl.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
    // With a single level and nearest filtering, the texture is complete without mipmaps; integer
    // textures sampled through texelFetch need no more.
    gl.TexParameteri(kTexture2D, kTextureMaxLevel, 0);
    // Rgba32ui gets UnsignedInt and Rgba32i gets Int. R8ui, Rgb8ui and Rgba8ui all take
    // UnsignedByte.
    const GLenum type = internalFormat == kRgba32ui ? kUnsignedInt : internalFormat == kRgba32i ? kInt : kUnsignedByte;
    // A null pixel pointer only allocates storage; the contents stay undefined until a pass or
    // TexSubImage2D writes them.
    gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    return t;
}

GLuint compile(const Api& gl, GLenum type, const char* name, const std::vector<const char*>& texts,
               std::string& whyNot) {
    const GLuint shader = gl.CreateShader(type);
    // The pieces are compiled as one text in order, so the prelude's #version line has to be the
    // first piece.
    gl.ShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, kCompileStatus, &ok);
    if (ok != 0) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, kInfoLogLength, &length);
    // At least one byte, so data() is writable even when the driver reports a length of 0.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // A failed shader is deleted and 0 is returned; callers treat 0 as failure.
    gl.DeleteShader(shader);
    whyNot = std::string("the graphics driver refused the shader ") + name + ": " + firstLine(log);
    return 0;
}

GLuint link(const Api& gl, GLuint vertex, GLuint fragment, const char* name, std::string& whyNot) {
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    // The vertex shader is shared by all nine programs, so only the fragment shader is released
    // here; build deletes the vertex shader once.
    gl.DeleteShader(fragment);  // freed with the program
    GLint ok = 0;
    gl.GetProgramiv(program, kLinkStatus, &ok);
    if (ok != 0) return program;
    GLint length = 0;
    gl.GetProgramiv(program, kInfoLogLength, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // Returns 0 on failure. build stores that 0, which the destructor then skips.
    gl.DeleteProgram(program);
    whyNot = std::string("the graphics driver refused to link the shader ") + name + ": " + firstLine(log);
    return 0;
}

void setInt(const Api& gl, GLuint program, const char* name, int value) {
    // The program has to be current, since Uniform* acts on the bound program. A name the program
    // lacks gives location -1, and GL ignores a uniform set at -1.
    gl.Uniform1i(gl.GetUniformLocation(program, name), value);
}
void setFloat(const Api& gl, GLuint program, const char* name, float value) {
    gl.Uniform1f(gl.GetUniformLocation(program, name), value);
}
void setInt2(const Api& gl, GLuint program, const char* name, int x, int y) {
    gl.Uniform2i(gl.GetUniformLocation(program, name), x, y);
}
// The rectangle drawn (x, y from the top, width, height) in an output `outputHeight` rows high.
void setRect(const Api& gl, GLuint program, const Rect& r, int outputHeight) {
    // The rectangle's y is counted from the top. uOutputHeight is sent alongside so the shader has
    // the output's full height.
    gl.Uniform4i(gl.GetUniformLocation(program, "uRect"), r.x, r.y, r.width, r.height);
    setInt(gl, program, "uOutputHeight", outputHeight);
}

}  // namespace

bool GlRenderer::build(std::string& whyNot) {
    // ES 3.0 fragment shaders have no default float precision, and integer samplers have none in
    // either stage, so the ES prelude declares them.
    const char* prelude = dialect_ == GlDialect::Core33 ? "#version 330 core\n"
                                                        : "#version 300 es\n"
                                                          "precision highp float;\n"
                                                          "precision highp int;\n"
                                                          "precision highp usampler2D;\n"
                                                          "precision highp isampler2D;\n";
    // Compiled once and attached to every program.
    const GLuint vertex = compile(api_, kVertexShader, "quad.vert", {prelude, shaders::kQuadVert}, whyNot);
    if (vertex == 0) return false;
    struct Source {
        GLuint* program;
        const char* name;
        std::vector<const char*> pieces;
    };
    using namespace shaders;
    const Source sources[] = {
        {&programs_->colours, "colours.frag", {prelude, kCommon, kColoursFrag}},
        {&programs_->taps, "taps.frag", {prelude, kCommon, kTapsFrag}},
        {&programs_->scaled, "scaled.frag", {prelude, kCommon, kScaledFrag}},
        {&programs_->pixel, "pixel.frag", {prelude, kCommon, kPixelFrag}},
        {&programs_->along, "crt_along.frag", {prelude, kCommon, kCrtLight, kCrtAlongFrag}},
        {&programs_->glowCells, "crt_glow.frag", {prelude, kCommon, kCrtLight, kCrtGlowFrag}},
        {&programs_->blur, "crt_blur.frag", {prelude, kCommon, kCrtLight, kCrtBlurFrag}},
        {&programs_->crtRows, "crt_rows.frag", {prelude, kCommon, kCrtRowsFrag}},
        {&programs_->crt, "crt.frag", {prelude, kCommon, kCrtLight, kCrtFrag}},
    };
    bool ok = true;
    for (const Source& s : sources) {
        const GLuint fragment = compile(api_, kFragmentShader, s.name, s.pieces, whyNot);
        // Stops at the first failure with whyNot already set. Programs linked before it stay in
        // programs_ and are freed by the destructor.
        if (fragment == 0 || (*s.program = link(api_, vertex, fragment, s.name, whyNot)) == 0) {
            ok = false;
            break;
        }
    }
    // Deleted in both outcomes; linked programs keep the shader alive until they are themselves
    // deleted.
    api_.DeleteShader(vertex);
    if (!ok) return false;

    // The samplers' units, for good.
    for (GLuint* program : programs_->all()) {
        api_.UseProgram(*program);
        setInt(api_, *program, "uIndices", kIndicesUnit);
        setInt(api_, *program, "uDac", kDacUnit);
    }
    api_.UseProgram(programs_->crt);
    setInt(api_, programs_->crt, "uAlong", kAlongUnit);
    setInt(api_, programs_->crt, "uGlow", kGlowUnit);
    setInt(api_, programs_->crt, "uRows", kRowsUnit);
    setInt(api_, programs_->crt, "uColumns", kColumnsUnit);
    api_.UseProgram(programs_->blur);
    setInt(api_, programs_->blur, "uSource", kBlurSourceUnit);
    for (const GLuint program : {programs_->scaled, programs_->pixel}) {
        api_.UseProgram(program);
        setInt(api_, program, "uColours", kColoursUnit);
        setInt(api_, program, "uTaps", kTapsUnit);
    }

    // Kept for resize, which refuses the crt look for areas wider than this.
    api_.GetIntegerv(kMaxTextureSize, &maxTextureSize_);
    // A core profile draws only with a vertex array bound. No attribute buffers are attached, so
    // the vertex shader alone places the three vertices each pass draws.
    api_.GenVertexArrays(1, &vertexArray_);
    // Each fixed-size texture is made on its own unit. The glow scratch goes on the blur-source
    // unit, because the first blur pass reads glowTexture_ and writes the scratch.
    api_.ActiveTexture(kTexture0 + kIndicesUnit);
    indexTexture_ = makeTexture(api_, kR8ui, kRedInteger, kSourceWidth, kSourceHeight);
    api_.ActiveTexture(kTexture0 + kDacUnit);
    dacTexture_ = makeTexture(api_, kRgb8ui, kRgbInteger, 256, 1);
    api_.ActiveTexture(kTexture0 + kColoursUnit);
    coloursTexture_ = makeTexture(api_, kRgba8ui, kRgbaInteger, kSourceWidth, kSourceHeight);
    api_.ActiveTexture(kTexture0 + kBlurSourceUnit);
    glowScratch_ = makeTexture(api_, kRgba32ui, kRgbaInteger, kGlowWidth, kGlowHeight);
    api_.ActiveTexture(kTexture0 + kGlowUnit);
    glowTexture_ = makeTexture(api_, kRgba32ui, kRgbaInteger, kGlowWidth, kGlowHeight);

    // The crt look's passes draw into 32-bit integer textures: OpenGL 3.3 and ES 3.0 must be able
    // to, but a driver that cannot is told here rather than at the first crt picture.
    GLint previous = 0;
    // Saved and restored around the completeness check, so build leaves the caller's binding as it
    // found it.
    api_.GetIntegerv(kFramebufferBinding, &previous);
    api_.GenFramebuffers(1, &framebuffer_);
    api_.BindFramebuffer(kFramebuffer, framebuffer_);
    api_.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, glowScratch_, 0);
    const GLenum status = api_.CheckFramebufferStatus(kFramebuffer);
    api_.BindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
    if (status != kFramebufferComplete) {
        char line[120];
        std::snprintf(line, sizeof line, "the graphics driver cannot draw into a 32-bit integer texture (0x%04X)",
                      static_cast<unsigned>(status));
        whyNot = line;
        return false;
    }
    // Catches an error from any earlier call in build, for example a texture size the driver
    // refused.
    if (const GLenum error = api_.GetError(); error != kNoError) {
        char line[120];
        std::snprintf(line, sizeof line, "OpenGL failed to make the picture's textures (error 0x%04X)",
                      static_cast<unsigned>(error));
        whyNot = line;
        return false;
    }
    return true;
}

void GlRenderer::setFilter(Filter filter, const CrtParams& crt) {
    // drawn_ starts as the requested filter; resize may replace it with a fallback.
    filter_ = drawn_ = filter;
    crt_ = crt;
    fallbackReason_.clear();
    width_ = height_ = 0;  // the uniforms are set again at the next draw
}

// Works out what is drawn at this size and sets the programs' uniforms for it.
void GlRenderer::resize(int width, int height) {
    width_ = width;
    height_ = height;
    // drawnFilter may pick another look for this size; fallbackReason_ is passed for it to fill.
    drawn_ = drawnFilter(filter_, width, height, crt_, fallbackReason_);
    const Rect area = displayRect(width, height);
    // The along and columns textures are area.width texels wide. For example, a 5000-wide area on
    // a processor that allows 4096 falls back to sharp with a message.
    if (drawn_ == Filter::Crt && area.width > maxTextureSize_) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "the crt filter needs a texture %d pixels wide, this graphics processor allows %d: drawing sharp",
                      area.width, maxTextureSize_);
        fallbackReason_ = line;
        drawn_ = Filter::Sharp;
    }

    switch (drawn_) {
        case Filter::Sharp:
        case Filter::Smooth: {
            // Smooth uses a prescale of 1 x 1, so the same taps pass does one plain scale.
            const Prescale s = drawn_ == Filter::Sharp ? prescaleFor(area.width, area.height) : Prescale{1, 1};
            api_.UseProgram(programs_->scaled);
            setRect(api_, programs_->scaled, area, height);
            // drawTaps switches programs, so the scaled program's uniforms are set before it.
            drawTaps(area, s);
            break;
        }
        case Filter::Pixel: {
            const PixelScaler pixel(width, height);
            api_.UseProgram(programs_->pixel);
            setInt2(api_, programs_->pixel, "uFactors", pixel.factors().sx, pixel.factors().sy);
            setRect(api_, programs_->pixel, pixel.picture(), height);
            break;
        }
        case Filter::Crt: {
            const CrtUniforms u = crtUniforms(crt_, width, height);
            float tube[64];
            // One entry per 6-bit DAC level, 0 to 63, each converted to 8 bits and then through
            // the tube's gamma.
            for (int d = 0; d < 64; ++d) tube[d] = tubeLight(dacTo8(static_cast<std::uint8_t>(d)), crt_.tubeGamma);
            for (const GLuint program : {programs_->along, programs_->glowCells}) {
                api_.UseProgram(program);
                api_.Uniform1fv(api_.GetUniformLocation(program, "uTube"), 64, tube);
            }
            api_.UseProgram(programs_->along);
            setFloat(api_, programs_->along, "uEdge", std::clamp(crt_.edgeWidth, 0.0f, 1.0f));
            setInt(api_, programs_->along, "uAreaWidth", area.width);
            api_.UseProgram(programs_->glowCells);
            setFloat(api_, programs_->glowCells, "uGlowGain", u.glowGain);

            // The kernels are the processor's; a radius past the shader's array is cut there.
            const GlowKernels k = glowKernels(crt_);
            // Keeps at most kMaxKernel/2 = 32 taps on each side of the centre and pads with zeros
            // to 65. For example, 101 weights (radius 50) are cut to the middle 65 with radius 32,
            // while 21 weights keep radius 10 and gain 44 trailing zeros.
            const auto kernelOf = [](const std::vector<float>& full) {
                const int radius = std::min(static_cast<int>(full.size() / 2), kMaxKernel / 2);
                const auto centre = static_cast<std::ptrdiff_t>(full.size() / 2);
                std::vector<float> cut(full.begin() + centre - radius, full.begin() + centre + radius + 1);
                cut.resize(kMaxKernel, 0.0f);
                return std::make_pair(radius, cut);
            };
            blurRows_ = kernelOf(k.alongRows);
            blurColumns_ = kernelOf(k.downColumns);

            // Each row's and each column's numbers, once for this size.
            const GLuint p = programs_->crtRows;
            api_.UseProgram(p);
            setInt2(api_, p, "uAreaSize", area.width, area.height);
            setFloat(api_, p, "uRowsPerLine", u.rowsPerLine);
            setFloat(api_, p, "uBeamDark", crt_.beamDark);
            setFloat(api_, p, "uBeamBright", crt_.beamBright);
            setFloat(api_, p, "uThinNorm", u.thinNorm);
            setFloat(api_, p, "uWideNorm", u.wideNorm);
            // A period of zero or less is sent as 1, so the shader always receives a positive
            // period.
            setFloat(api_, p, "uMaskPeriod", u.maskPeriod > 0 ? u.maskPeriod : 1.0f);
            setFloat(api_, p, "uMaskDark", u.maskDark);
            setFloat(api_, p, "uPictureGain", u.pictureGain);
            // Half the mask period, rounded, never below 1. A period of 3 gives lround(1.5) = 2,
            // and a period of 0 gives 1.
            const int maskCell = std::max(1, static_cast<int>(std::lround(u.maskPeriod / 2.0f)));
            // 0 tells the shader there is no shadow-mask cell for the other mask kinds.
            setInt(api_, p, "uMaskCell", crt_.mask == MaskKind::ShadowMask ? maskCell : 0);
            api_.UseProgram(programs_->crt);
            setRect(api_, programs_->crt, area, height);

            // alongWidth_ tracks the width shared by the along and columns textures, and
            // rowsHeight_ the rows texture. All three are remade only when the area changes size.
            if (alongWidth_ != area.width || rowsHeight_ != area.height) {
                const std::tuple<Unit, GLuint*, int, int> sized[] = {
                    {kAlongUnit, &alongTexture_, area.width, kSourceHeight},
                    {kRowsUnit, &rowsTexture_, area.height, 2},
                    {kColumnsUnit, &columnsTexture_, area.width, 2}};
                for (const auto& [unit, texture, w, h] : sized) {
                    // The old texture is deleted first because the new one has a different size.
                    if (*texture != 0) api_.DeleteTextures(1, texture);
                    api_.ActiveTexture(kTexture0 + unit);
                    *texture = makeTexture(api_, kRgba32ui, kRgbaInteger, w, h);
                }
                alongWidth_ = area.width;
                rowsHeight_ = area.height;
            }
            api_.BindFramebuffer(kFramebuffer, framebuffer_);
            api_.UseProgram(p);
            // Drawn once per size, not per frame. Axis 0 writes area.height texels into the rows
            // texture and axis 1 writes area.width texels into the columns texture, each 2 rows
            // high.
            for (const int axis : {0, 1}) {
                api_.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D,
                                          axis == 0 ? rowsTexture_ : columnsTexture_, 0);
                api_.Viewport(0, 0, axis == 0 ? area.height : area.width, 2);
                setInt(api_, p, "uAxis", axis);
                api_.DrawArrays(kTriangles, 0, 3);
            }
            break;
        }
    }
}

// The sharp and smooth looks' taps for the area, into tapsTexture_ (made wider when it must be).
void GlRenderer::drawTaps(const Rect& area, Prescale prescale) {
    // The texture is 2 rows high and as wide as the larger side. For example, a 1600 x 1200 area
    // needs 1600 x 2. It only ever grows.
    const int width = std::max(area.width, area.height);
    if (width > tapsWidth_) {
        if (tapsTexture_ != 0) api_.DeleteTextures(1, &tapsTexture_);
        api_.ActiveTexture(kTexture0 + kTapsUnit);
        tapsTexture_ = makeTexture(api_, kRgba32i, kRgbaInteger, width, 2);
        tapsWidth_ = width;
    }
    // Leaves framebuffer_ bound. draw binds the caller's framebuffer back before its final pass.
    api_.BindFramebuffer(kFramebuffer, framebuffer_);
    api_.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, tapsTexture_, 0);
    api_.Viewport(0, 0, width, 2);
    api_.UseProgram(programs_->taps);
    api_.Uniform4i(api_.GetUniformLocation(programs_->taps, "uTapSizes"), area.width, area.height, prescale.sx,
                   prescale.sy);
    api_.DrawArrays(kTriangles, 0, 3);
}

// Four passes run in this order: along, glow cells, a row blur from glowTexture_ into
// glowScratch_, then a column blur back into glowTexture_. The crt program then reads the result
// on kGlowUnit.
void GlRenderer::drawCrtPasses() {
    api_.BindFramebuffer(kFramebuffer, framebuffer_);
    const auto pass = [&](GLuint program, GLuint target, int width, int height) {
        api_.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, target, 0);
        api_.Viewport(0, 0, width, height);
        api_.UseProgram(program);
        api_.DrawArrays(kTriangles, 0, 3);
    };
    pass(programs_->along, alongTexture_, alongWidth_, kSourceHeight);
    pass(programs_->glowCells, glowTexture_, kGlowWidth, kGlowHeight);

    const GLuint blur = programs_->blur;
    api_.UseProgram(blur);
    const auto blurPass = [&](const std::pair<int, std::vector<float>>& kernel, int stepX, int length, GLuint source,
                              GLuint target) {
        api_.UseProgram(blur);
        setInt2(api_, blur, "uStep", stepX, 1 - stepX);
        setInt(api_, blur, "uLength", length);
        setInt(api_, blur, "uRadius", kernel.first);
        // Always sends kMaxKernel floats; kernelOf padded every cut kernel to that length.
        api_.Uniform1fv(api_.GetUniformLocation(blur, "uKernel"), kMaxKernel, kernel.second.data());
        api_.ActiveTexture(kTexture0 + kBlurSourceUnit);
        // The source is rebound on the blur unit each pass, because the two passes swap source and
        // target.
        api_.BindTexture(kTexture2D, source);
        pass(blur, target, kGlowWidth, kGlowHeight);
    };
    // stepX 1 gives uStep (1, 0), along rows over kGlowWidth; the next call gives (0, 1), down
    // columns over kGlowHeight.
    blurPass(blurRows_, 1, kGlowWidth, glowTexture_, glowScratch_);
    blurPass(blurColumns_, 0, kGlowHeight, glowScratch_, glowTexture_);
}

void GlRenderer::draw(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, int width, int height) {
    // A zero or negative size draws nothing.
    if (width < 1 || height < 1) return;
    GLint previous = 0, alignment = 4;
    api_.GetIntegerv(kFramebufferBinding, &previous);
    // Every pass writes each covered texel outright, so state the caller may have enabled is
    // switched off first.
    for (const GLenum cap : {kBlend, kDepthTest, kStencilTest, kScissorTest, kCullFace, kDither}) api_.Disable(cap);
    if (dialect_ == GlDialect::Core33) api_.Disable(kFramebufferSrgb);  // bytes go out as they are
    api_.BindVertexArray(vertexArray_);
    // Runs before the uploads, because it may make textures and switch the active unit.
    if (width != width_ || height != height_) resize(width, height);

    api_.GetIntegerv(kUnpackAlignment, &alignment);
    // Alignment 1 accepts rows of one-byte and three-byte texels at any length; the caller's value
    // is put back right after.
    api_.PixelStorei(kUnpackAlignment, 1);
    api_.ActiveTexture(kTexture0 + kIndicesUnit);
    api_.BindTexture(kTexture2D, indexTexture_);
    // `indices` has to hold kSourceWidth x kSourceHeight bytes, row after row.
    api_.TexSubImage2D(kTexture2D, 0, 0, 0, kSourceWidth, kSourceHeight, kRedInteger, kUnsignedByte, indices);
    api_.ActiveTexture(kTexture0 + kDacUnit);
    api_.BindTexture(kTexture2D, dacTexture_);
    // 768 bytes are 256 RGB triples forming one texel row.
    api_.TexSubImage2D(kTexture2D, 0, 0, 0, 256, 1, kRgbInteger, kUnsignedByte, dac.data());
    api_.PixelStorei(kUnpackAlignment, alignment);
    // Every sampled texture is rebound each frame, since the caller may have changed unit
    // bindings. A texture not made yet binds as 0.
    const std::pair<Unit, GLuint> bound[] = {{kColoursUnit, coloursTexture_}, {kTapsUnit, tapsTexture_},
                                             {kAlongUnit, alongTexture_},     {kRowsUnit, rowsTexture_},
                                             {kColumnsUnit, columnsTexture_}, {kGlowUnit, glowTexture_}};
    for (const auto& [unit, texture] : bound) {
        api_.ActiveTexture(kTexture0 + unit);
        api_.BindTexture(kTexture2D, texture);
    }

    if (drawn_ == Filter::Crt) {
        drawCrtPasses();
    } else {  // the pixels' colours, read by the final pass
        api_.BindFramebuffer(kFramebuffer, framebuffer_);
        api_.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, coloursTexture_, 0);
        api_.Viewport(0, 0, kSourceWidth, kSourceHeight);
        api_.UseProgram(programs_->colours);
        api_.DrawArrays(kTriangles, 0, 3);
    }

    // Puts back the caller's framebuffer before the visible pass.
    api_.BindFramebuffer(kFramebuffer, static_cast<GLuint>(previous));
    api_.Viewport(0, 0, width, height);
    api_.ClearColor(0, 0, 0, 1);
    api_.Clear(kColorBufferBit);
    Rect r = displayRect(width, height);
    GLuint program = programs_->scaled;
    if (drawn_ == Filter::Pixel) {
        r = PixelScaler(width, height).picture();
        program = programs_->pixel;
    } else if (drawn_ == Filter::Crt) {
        program = programs_->crt;
    }
    // GL counts viewport rows from the bottom. For example, height 1080 with r.y 60 and r.height
    // 960 gives y = 1080 - 60 - 960 = 60.
    api_.Viewport(r.x, height - r.y - r.height, r.width, r.height);
    api_.UseProgram(program);
    // Draws the chosen look into the viewport rectangle over the black clear.
    api_.DrawArrays(kTriangles, 0, 3);
}

}  // namespace app::present
