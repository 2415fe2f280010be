// The yardstick every benchmark program runs beside its own figures: copying one 64,000-byte
// picture with memcpy. A filter's time divided by this one is its cost in picture copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_memcpy64000(benchmark::State& state) {
    std::vector<unsigned char> from(64000, 1), to(64000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 64000);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_memcpy64000);

}  // namespace
