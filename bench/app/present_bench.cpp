// What the host does with every picture, without SDL: the window reads the 320 x 400 indices
// out of the four planes and looks them up through the DAC into the texture's ARGB pixels
// (the scaling after that is the renderer's); the recorder and screenshots scale the
// picture to the output size on the processor.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <vector>

#include "host/argb.h"
#include "host/scaler.h"
#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace {

// A machine in the 400-line mode showing random bytes on both fields, with a random DAC.
struct Screen {
    Screen() : machine({16, &console, &console}), v(machine) {
        v.gfx400();
        const platform::Seg buf = machine.memory.allocate();
        std::mt19937 gen(33);
        for (std::uint32_t o = 0; o < 65536; ++o) buf[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(gen());
        v.flip400b(buf, vekunit::SegA000, 0);
        v.flip400b(buf, vekunit::SegA000, 1);
        for (int c = 0; c < 256; ++c)
            v.setcolor(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(gen() % 64),
                       static_cast<std::uint8_t>(gen() % 64), static_cast<std::uint8_t>(gen() % 64));
    }
    std::ostringstream console;
    platform::Machine machine;
    vekunit::Vekunit v;
};

void BM_windowPicture(benchmark::State& state) {
    Screen s;
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    std::vector<std::uint32_t> pixels(platform::Vga::kPixels);
    for (auto _ : state) {
        s.machine.picture(indices.data());
        app::argbPicture(indices.data(), indices.size(), s.machine.dac.table(), pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * platform::Vga::kPixels);
}
BENCHMARK(BM_windowPicture);

// The recorder's default output size.
void BM_scale1280x960(benchmark::State& state) {
    Screen s;
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    app::Scaler scaler(1280, 960);
    std::vector<std::uint8_t> rgb(1280 * 960 * 3);
    for (auto _ : state) {
        s.machine.picture(indices.data());
        scaler.scale(indices.data(), s.machine.dac.table(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * platform::Vga::kPixels);
}
BENCHMARK(BM_scale1280x960)->Unit(benchmark::kMicrosecond);

}  // namespace
