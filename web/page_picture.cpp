#include "page_picture.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>
#include <cstring>

// The page's side (web/page/picture.js through Module.page).
// clang-format off
// The canvas made the drawable size (CSS size times devicePixelRatio): width << 16 | height.
EM_JS(int, js_picture_size, (), { return Module.page.pictureSize(); });
// Without WebGL 2: the processor's picture, width x height RGBA bytes, on a 2D canvas.
EM_JS(void, js_picture_rgba, (const std::uint8_t* rgba, int width, int height), {
    Module.page.pictureRgba(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, js_picture_says, (const char* line), { Module.page.text(2, UTF8ToString(line)); });
// clang-format on

namespace app {

namespace {

// The renderer's GL functions: WebGL 2 as emscripten links it, looked up by name in a table of
// just those (emscripten's own lookup would link every GL function there is).
void* webGlProc(const char* name) {
#define DEMO33_WEB_GL_ENTRY(ret, function, params) \
    if (std::strcmp(name, "gl" #function) == 0) return reinterpret_cast<void*>(&gl##function);
    DEMO33_GL_FUNCTIONS(DEMO33_WEB_GL_ENTRY)
#undef DEMO33_WEB_GL_ENTRY
    return nullptr;
}

}  // namespace

PagePicture& PagePicture::get() {
    static PagePicture picture;
    return picture;
}

void PagePicture::say(const std::string& line) { js_picture_says(("demo33: " + line + "\n").c_str()); }

void PagePicture::start() {
    started_ = true;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.enableExtensionsByDefault = EM_FALSE;
    std::string whyNot;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#screen", &a);
    if (context <= 0) {
        whyNot = "this browser gives the page no WebGL 2";
    } else {
        context_ = static_cast<int>(context);
        emscripten_webgl_make_context_current(context);
        renderer_ = present::GlRenderer::create(webGlProc, present::GlDialect::Es30, whyNot);
        if (renderer_) {
            renderer_->setFilter(filter_);
        } else {
            whyNot = "WebGL 2 cannot draw the picture: " + whyNot;
        }
    }
    if (!renderer_) say(whyNot + "; the processor draws it");
}

void PagePicture::setFilter(present::Filter filter) {
    if (filter == filter_) return;
    filter_ = filter;
    toldFallback_ = false;
    if (renderer_) renderer_->setFilter(filter);
    presenter_.reset();
    draw();
}

void PagePicture::show(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac) {
    std::memcpy(indices_.data(), indices, indices_.size());
    dac_ = dac;
    hasRefresh_ = true;
    draw();
}

void PagePicture::redraw() { draw(); }

void PagePicture::draw() {
    if (!hasRefresh_) return;
    const int size = js_picture_size();
    const int width = size >> 16, height = size & 0xFFFF;
    if (width < 1 || height < 1) return;
    if (!started_) start();

    std::string reason;
    if (renderer_) {
        emscripten_webgl_make_context_current(context_);
        renderer_->draw(indices_.data(), dac_, width, height);
        reason = renderer_->fallbackReason();
    } else {
        if (!presenter_ || presenter_->width() != width || presenter_->height() != height)
            presenter_.emplace(width, height, filter_);
        const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        rgb_.resize(pixels * 3);
        rgba_.resize(pixels * 4);
        presenter_->present(indices_.data(), dac_, rgb_.data());
        present::rgbToRgba(rgb_.data(), pixels, rgba_.data());
        js_picture_rgba(rgba_.data(), width, height);
        reason = presenter_->fallbackReason();
    }
    if (!reason.empty() && !toldFallback_) {
        say(reason);
        toldFallback_ = true;
    }
}

void PagePicture::release() {
    if (renderer_) {
        emscripten_webgl_make_context_current(context_);
        renderer_.reset();
    }
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
    context_ = 0;
    started_ = false;
    presenter_.reset();
    hasRefresh_ = false;
}

}  // namespace app

// The page's controls: the filter chosen (its place in the facts' "filters"), a resize, and for
// the page's tests a refresh drawn as the show's are (320 x 400 indices, then the 768-byte DAC).
extern "C" EMSCRIPTEN_KEEPALIVE void demo33_set_filter(int index) {
    const auto names = app::present::filterNames();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return;
    app::PagePicture::get().setFilter(*app::present::parseFilter(names[static_cast<std::size_t>(index)]));
}
extern "C" EMSCRIPTEN_KEEPALIVE void demo33_redraw() { app::PagePicture::get().redraw(); }
extern "C" EMSCRIPTEN_KEEPALIVE void demo33_draw_refresh(const std::uint8_t* indices, const std::uint8_t* dac) {
    std::array<std::uint8_t, 768> table;
    std::memcpy(table.data(), dac, table.size());
    app::PagePicture::get().show(indices, table);
}
