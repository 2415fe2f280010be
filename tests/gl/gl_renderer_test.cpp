// The GPU renderer draws what the processor's Presenter draws. Each filter at sizes where it is
// drawn and where it falls back, on two refreshes: every pixel a random colour of a random DAC
// (edges everywhere, every DAC level) and a frame of the show (kurttu's, from the bundled data).
//
// The tolerance: sharp, smooth and pixel are integer arithmetic in the shaders, the processor's
// own taps and rounding, so they must match byte for byte. crt is float arithmetic with the same
// numbers in the same order, but a GPU's exp, sqrt and division are not correctly rounded and it
// may fuse a multiply and an add; those differences of a few units in the last place move a byte
// only where the value lies near a rounding edge, so a channel may be one level off, and no more
// than a small share of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string_view>

#include "gl_context.h"
#include "host/present/presenter.h"
#include "show_frames.h"

// LeakSanitizer (the sanitizer build): what Mesa and the X libraries keep for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX\nleak:libGL.so\nleak:libEGL\nleak:_dri.so\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
           "leak:libdbus\nleak:libglapi\n";
}

namespace {

namespace gl = app::present::gl;
using app::present::Filter;
using app::present::GlDialect;
using app::present::GlRenderer;
using app::present::Presenter;

struct Refresh {
    std::string name;
    std::vector<std::uint8_t> indices;
    std::array<std::uint8_t, 768> dac{};
};

const std::vector<Refresh>& refreshes() {
    static const std::vector<Refresh> all = [] {
        std::vector<Refresh> r(1);
        r[0].name = "random";
        r[0].indices.resize(320 * 400);
        std::mt19937 gen(33);
        for (auto& i : r[0].indices) i = static_cast<std::uint8_t>(gen());
        for (auto& c : r[0].dac) c = static_cast<std::uint8_t>(gen() % 64);
        presenttest::Frame f = presenttest::showFrames({3300}).front();
        r.push_back({"refresh 3300 (" + f.scene + ")", std::move(f.indices), f.dac});
        return r;
    }();
    return all;
}

struct Difference {
    int worst = 0;          // the largest difference of a channel, in levels
    std::size_t off = 0;    // channels not equal
    std::size_t first = 0;  // the first of them (channel index), when off > 0
};

Difference compare(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    Difference d;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int diff = std::abs(int{got[i]} - int{want[i]});
        if (diff == 0) continue;
        if (d.off++ == 0) d.first = i;
        d.worst = std::max(d.worst, diff);
    }
    return d;
}

// Each filter at each size on both refreshes, in a context of `dialect`.
void drawsAsTheProcessor(GlDialect dialect) {
    std::string whyNot;
    auto context = gltest::GlContext::open(dialect, whyNot);
    if (!context) GTEST_SKIP() << whyNot;
    auto renderer = GlRenderer::create(gltest::GlContext::getProc(), dialect, whyNot);
    ASSERT_TRUE(renderer) << whyNot << " (" << context->rendererName() << ")";
    std::cout << "OpenGL: " << context->rendererName() << "\n";

    struct Size {
        int width, height;
    };
    const Size sizes[] = {
        {1600, 1200},  // 3 rows a line: crt drawn
        {1500, 1120},  // 2.8 rows a line
        {1920, 1080},  // pillarboxed, 2.7 rows a line
        {1280, 1024},  // letterboxed, 2.4 rows a line: crt falls back to sharp
        {641, 480},    // pixel 2 x 1
        {300, 400},    // a 300 x 225 area: pixel falls back
    };
    for (const Filter filter : {Filter::Sharp, Filter::Pixel, Filter::Smooth, Filter::Crt}) {
        renderer->setFilter(filter);
        for (const Size& s : sizes) {
            const Presenter presenter(s.width, s.height, filter);
            for (const Refresh& r : refreshes()) {
                SCOPED_TRACE(testing::Message() << app::present::filterName(filter) << " " << s.width << "x" << s.height
                                                << ", " << r.name);
                const gl::GLuint target = context->target(s.width, s.height);
                renderer->draw(r.indices.data(), r.dac, s.width, s.height);
                gl::GLint bound = 0;
                context->api().GetIntegerv(gl::kFramebufferBinding, &bound);
                EXPECT_EQ(static_cast<gl::GLuint>(bound), target) << "the caller's framebuffer is bound again";
                EXPECT_EQ(context->api().GetError(), gl::kNoError);
                EXPECT_EQ(renderer->filter(), filter);
                EXPECT_EQ(renderer->drawn(), presenter.drawn());
                EXPECT_EQ(renderer->fallbackReason(), presenter.fallbackReason());

                std::vector<std::uint8_t> want(static_cast<std::size_t>(s.width) * s.height * 3);
                Presenter(presenter.width(), presenter.height(), filter).present(r.indices.data(), r.dac, want.data());
                const Difference d = compare(context->read(), want);
                const std::size_t pixel = d.first / 3;
                const auto where = testing::Message()
                                   << d.off << " channels differ, by up to " << d.worst << "; the first at x "
                                   << pixel % s.width << ", y " << pixel / s.width;
                if (presenter.drawn() == Filter::Crt) {
                    EXPECT_LE(d.worst, 1) << where;
                    EXPECT_LE(d.off, want.size() / 100) << where;
                    std::cout << "crt " << s.width << "x" << s.height << ", " << r.name << ": " << d.off << " of "
                              << want.size() << " channels one level off\n";
                } else {
                    EXPECT_EQ(d.off, 0u) << where;
                }
            }
        }
    }
}

TEST(GlRenderer, DrawsAsTheProcessorInOpenGl33Core) { drawsAsTheProcessor(GlDialect::Core33); }

TEST(GlRenderer, DrawsAsTheProcessorInOpenGlEs30) { drawsAsTheProcessor(GlDialect::Es30); }

// A loader without a function the renderer needs: no renderer, and the line names the function.
TEST(GlRenderer, MissingFunctionIsNamed) {
    std::string whyNot;
    EXPECT_FALSE(GlRenderer::create(nullptr, GlDialect::Core33, whyNot));
    EXPECT_EQ(whyNot, "OpenGL has no function loader");
    static int calls = 0;
    const app::present::GlGetProc noViewport = [](const char* name) -> void* {
        ++calls;
        return std::string_view(name) == "glViewport" ? nullptr : reinterpret_cast<void*>(&calls);
    };
    EXPECT_FALSE(GlRenderer::create(noViewport, GlDialect::Es30, whyNot));
    EXPECT_EQ(whyNot, "OpenGL has no glViewport");
    EXPECT_GT(calls, 10);
}

}  // namespace
