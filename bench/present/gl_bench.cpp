// The GPU renderer's frame time per filter: one refresh uploaded and drawn at the window sizes
// that matter, then glFinish, so the time is the whole frame's on the graphics processor. Here
// that is Mesa's llvmpipe (software OpenGL on the processor's cores) on an Xvfb server the program
// starts itself (tests/gl/gl_context.h); a real GPU takes a small fraction of it. Wall time, as
// llvmpipe draws on threads of its own. Without Xvfb every benchmark says so and is skipped.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gl_context.h"
#include "show_frames.h"

namespace {

using app::present::Filter;

struct Gpu {
    std::unique_ptr<gltest::GlContext> context;
    std::unique_ptr<app::present::GlRenderer> renderer;
    std::string whyNot;
};

Gpu& gpu() {
    static Gpu g = [] {
        Gpu made;
        made.context = gltest::GlContext::open(app::present::GlDialect::Core33, made.whyNot);
        if (made.context)
            made.renderer = app::present::GlRenderer::create(gltest::GlContext::getProc(),
                                                             app::present::GlDialect::Core33, made.whyNot);
        return made;
    }();
    return g;
}

const presenttest::Frame& frame() {
    static const presenttest::Frame f = presenttest::showFrames({3300}).front();
    return f;
}

void BM_glDraw(benchmark::State& state, Filter filter) {
    Gpu& g = gpu();
    if (!g.renderer) {
        state.SkipWithError(g.whyNot.c_str());
        return;
    }
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const presenttest::Frame& f = frame();
    g.renderer->setFilter(filter);
    g.context->target(width, height);
    g.renderer->draw(f.indices.data(), f.dac, width, height);  // the first draw at a size sets it up
    g.context->api().Finish();
    if (g.renderer->drawn() != filter) state.SetLabel("draws sharp");
    for (auto _ : state) {
        g.renderer->draw(f.indices.data(), f.dac, width, height);
        g.context->api().Finish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 3);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 960})->Args({1920, 1440})->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_glDraw, sharp, Filter::Sharp)->Apply(sizes);
BENCHMARK_CAPTURE(BM_glDraw, pixel, Filter::Pixel)->Apply(sizes);
BENCHMARK_CAPTURE(BM_glDraw, smooth, Filter::Smooth)->Apply(sizes);
BENCHMARK_CAPTURE(BM_glDraw, crt, Filter::Crt)->Apply(sizes);

}  // namespace
