// One refresh drawn by each filter, what a recording does with every frame, at the recorder's
// default size (1280 x 960) and two larger ones (1920 x 1440, where crt is drawn, and 2880 x
// 2160), on a frame of the show (kurttu's at refresh 3300, taken once from a deterministic run;
// no filter's time depends on what the picture shows). Bytes processed count the output's RGB
// bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/present/presenter.h"
#include "show_frames.h"

namespace {

const presenttest::Frame& frame() {
    static const presenttest::Frame f = presenttest::showFrames({3300}).front();
    return f;
}

void BM_present(benchmark::State& state, app::present::Filter filter) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const presenttest::Frame& f = frame();
    app::present::Presenter p(width, height, filter);
    if (p.drawn() != filter) state.SetLabel("draws sharp");
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (auto _ : state) {
        p.present(f.indices.data(), f.dac, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rgb.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 960})->Args({1920, 1440})->Args({2880, 2160})->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_present, sharp, app::present::Filter::Sharp)->Apply(sizes);
BENCHMARK_CAPTURE(BM_present, pixel, app::present::Filter::Pixel)->Apply(sizes);
BENCHMARK_CAPTURE(BM_present, smooth, app::present::Filter::Smooth)->Apply(sizes);
BENCHMARK_CAPTURE(BM_present, crt, app::present::Filter::Crt)->Apply(sizes);

}  // namespace
