// The build runs the generator on every change of it: drawing all pictures and laying out the
// archive must stay well under a second.
#include <benchmark/benchmark.h>

#include "tools/pictures/archive.h"
#include "tools/pictures/sheet.h"

namespace {

void BM_BuildArchive(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(demo33::pictures::build_archive());
}
BENCHMARK(BM_BuildArchive)->Unit(benchmark::kMillisecond);

void BM_Picture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(demo33::pictures::make_picture(n));
}
BENCHMARK(BM_Picture)->DenseRange(0, 21)->Unit(benchmark::kMillisecond);

void BM_ContactSheet(benchmark::State& state) {
    const auto pictures = demo33::pictures::make_pictures();
    for (auto _ : state) benchmark::DoNotOptimize(demo33::pictures::contact_sheet(pictures));
}
BENCHMARK(BM_ContactSheet)->Unit(benchmark::kMillisecond);

}  // namespace
