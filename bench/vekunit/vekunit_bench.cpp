// The per-frame work of the video layer: what a scene pays for each call.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "platform/machine.h"
#include "vekunit/smooth2.h"
#include "vekunit/vekunit.h"

namespace {

struct Bench {
    Bench() : machine({256, &console, &console}), v(machine), buf(machine.memory.allocate()) {
        std::mt19937 gen(33);
        for (std::uint32_t o = 0; o < 65536; ++o) buf[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(gen());
    }
    std::ostringstream console;
    platform::Machine machine;
    vekunit::Vekunit v;
    platform::Seg buf;
};

// The pass this processor gets: AVX2, else the 128-bit one, else the plain one.
void BM_smooth2(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.v.smooth2(b.buf);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 63359);
}
BENCHMARK(BM_smooth2);

// The plain pass alone, whatever the processor: what a machine without the vector pass pays.
void BM_smooth2Plain(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        vekunit::smooth2Plain(b.buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 63359);
}
BENCHMARK(BM_smooth2Plain);

// The 128-bit vector pass alone: what a processor without AVX2 pays (the web build's pass).
void BM_smooth2Wide128(benchmark::State& state) {
    if (!vekunit::smooth2Wide128Available()) {
        state.SkipWithError("this processor has no SSE4.1");
        return;
    }
    Bench b;
    for (auto _ : state) {
        vekunit::smooth2Wide128(b.buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 63359);
}
BENCHMARK(BM_smooth2Wide128);

void BM_motblur(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.v.motblur(b.buf, 3);
        b.buf[0] = 200;  // keep something to subtract from
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_motblur);

void BM_flip400b(benchmark::State& state) {
    Bench b;
    b.v.gfx400();
    for (auto _ : state) {
        b.v.flip400b(b.buf, vekunit::SegA000, 0);
        b.v.flip400b(b.buf, vekunit::SegA000, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * 62720);
}
BENCHMARK(BM_flip400b);

// One full-range step toward a target that is never reached (it alternates), as a fade-in does.
void BM_fadetopalette_full(benchmark::State& state) {
    Bench b;
    for (int i = 0; i < 256; ++i) b.v.setcolor(static_cast<std::uint8_t>(i), 0, 32, 63);
    bool up = true;
    for (auto _ : state) {
        b.v.palr.fill(up ? 63 : 0);
        b.v.palg.fill(up ? 0 : 63);
        b.v.palb.fill(up ? 63 : 0);
        b.v.fadetopalette(0, 255, 1);
        up = !up;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 768);
}
BENCHMARK(BM_fadetopalette_full);

// The other fades do the same work whatever the colours are: read, change, write 256 entries.
void BM_fadetoblack(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.v.fadetoblack(0, 255, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 768);
}
BENCHMARK(BM_fadetoblack);

void BM_fadetowhite(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.v.fadetowhite(0, 255, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 768);
}
BENCHMARK(BM_fadetowhite);

void BM_kolorkilor(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.v.kolorkilor(0, 255);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 768);
}
BENCHMARK(BM_kolorkilor);

void BM_flip(benchmark::State& state) {
    Bench b;
    const platform::Seg to = b.machine.memory.allocate();
    for (auto _ : state) {
        b.v.flip(b.buf, to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_flip);

// The blitters over the whole 320 x 200 picture.
void BM_laita2(benchmark::State& state) {
    Bench b;
    const platform::Seg to = b.machine.memory.allocate();
    for (auto _ : state) {
        b.v.laita2(0, 0, 320, 200, 0, 0, b.buf, to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_laita2);

// Random source bytes: one in 256 is the see-through colour, so nearly every byte is copied.
void BM_mies3(benchmark::State& state) {
    Bench b;
    const platform::Seg to = b.machine.memory.allocate();
    for (auto _ : state) {
        b.v.mies3(0, 0, 0, 320, 200, 0, 0, b.buf, to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_mies3);

}  // namespace
