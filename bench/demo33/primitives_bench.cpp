// The drawing primitives and the heaviest frames of the first scenes: what a frame pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace {

// Ends a scene call at a chosen refresh, so that one call runs a known stretch of frame loop.
struct Stop {};

// Reports one fixed position and row, and stops the scene at every `period`-th refresh.
class FixedMusic : public platform::MusicBackend {
public:
    FixedMusic(std::uint16_t pos, std::uint16_t row, int period) : pos_(pos), row_(row), period_(period) {}
    void play() override {}
    void position(platform::mpInformation& info) override {
        if (++count_ % period_ == 0) throw Stop{};
        info.pos = pos_;
        info.row = row_;
    }
    void stop() override {}

private:
    std::uint16_t pos_, row_;
    int period_;
    int count_ = 0;
};

struct Bench {
    Bench() : machine({256, &console, &console}), show(machine) {
        for (platform::Seg* p : {&show.vs, &show.vs2, &show.vs3, &show.vs4, &show.vs5}) *p = machine.memory.allocate();
        show.setems();
        show.gfx400();
        show.setkeyint();
        std::mt19937 gen(33);
        for (platform::Seg s : {show.vs, show.vs2, show.vs3, show.vs4, show.vs5})
            for (std::uint32_t o = 0; o < 65536; ++o)
                s[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(gen());
        show.emspage(1);
        for (std::uint32_t o = 0; o < 65536; ++o)
            show.emmpage[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(gen() % 3);
    }
    void music(std::uint16_t pos, std::uint16_t row, int period) {
        machine.midas.loader = [=](const std::filesystem::path&, bool) {
            return std::make_unique<FixedMusic>(pos, row, period);
        };
        show.module = machine.midas.midasLoadModule(demo33::kModuleName, platform::mpS3M, nullptr);
        machine.midas.midasPlayModule(show.module, 0);
    }
    // The point cloud and sine table that alku leaves.
    void cloud() {
        show.pnum = 1000;
        show.scale = 760;
        show.re = 0.074L;
        show.xangle = 125;
        show.tovri = 1;
        for (int n = 0; n < 256; ++n)
            show.sincos[n] = static_cast<std::int16_t>(std::lround(std::sin(n * 3.14159265358979323846L / 128) * 128));
        for (int n = 1; n <= 1000; ++n) {
            show.piste[n][0] = static_cast<std::int16_t>(std::trunc(std::sin(n * 0.03L) * (n / 60 + 80)));
            show.piste[n][1] = static_cast<std::int16_t>(std::trunc(std::cos(n * 0.4L) * (n / 50 + 80)));
            show.piste[n][2] = static_cast<std::int16_t>(std::trunc(std::sin(n * 0.3L) * (n / 40 + 70)));
        }
    }
    std::ostringstream console;
    platform::Machine machine;
    demo33::Show show;
};

// The pixels a line from (x0, y0) to (x1, y1) visits: both ends and every step between.
std::int64_t linePixels(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1; }

struct Ray {
    int x, y;
};
// 100 rays of length 200 from the centre of the picture, as aurinko draws them (many leave the
// area and are cut); the ends off the top and left are
// negative, passed on as the 16-bit values the show would pass.
std::vector<Ray> rays() {
    std::vector<Ray> out;
    for (int n = 0; n < 100; ++n)
        out.push_back(
            {static_cast<int>(160 + 200 * std::cos(n * 0.0628)), static_cast<int>(100 + 200 * std::sin(n * 0.0628))});
    return out;
}

// The lines report the pixels they visit when not cut short (every ray here is).
void BM_lina_rays(benchmark::State& state) {
    Bench b;
    const std::vector<Ray> ends = rays();
    std::int64_t pixels = 0;
    for (const Ray& r : ends) pixels += linePixels(160, 100, r.x, r.y);
    for (auto _ : state) {
        for (const Ray& r : ends)
            b.show.lina(160, 100, static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
}
BENCHMARK(BM_lina_rays);

void BM_livalo_rays(benchmark::State& state) {
    Bench b;
    b.show.e = 40;
    const std::vector<Ray> ends = rays();
    std::int64_t pixels = 0;
    for (const Ray& r : ends) pixels += linePixels(160, 100, r.x, r.y);
    for (auto _ : state) {
        for (const Ray& r : ends)
            b.show.livalo(160, 100, static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
}
BENCHMARK(BM_livalo_rays);

// 20 nearly horizontal and 20 nearly vertical lines across the picture.
template <void (demo33::Show::*line)(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t)>
void BM_grid(benchmark::State& state) {
    Bench b;
    b.show.ehe = 3;
    b.show.ve = 25;
    const std::int64_t pixels = 20 * (linePixels(0, 0, 319, 5) + linePixels(0, 0, 8, 199));
    for (auto _ : state) {
        for (std::uint16_t n = 0; n < 20; ++n) {
            (b.show.*line)(0, static_cast<std::uint16_t>(10 * n), 319, static_cast<std::uint16_t>(10 * n + 5), 1);
            (b.show.*line)(static_cast<std::uint16_t>(16 * n), 0, static_cast<std::uint16_t>(16 * n + 8), 199, 1);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
}
BENCHMARK(BM_grid<&demo33::Show::linea>)->Name("BM_linea_grid");
BENCHMARK(BM_grid<&demo33::Show::lineb>)->Name("BM_lineb_grid");

// alku's spiral arm: 38 stamps.
void BM_mies5b_spiral(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        for (int n = 1; n <= 38; ++n)
            b.show.mies5b(static_cast<std::int16_t>(145 + std::sin(n * 0.92) * n * 5),
                          static_cast<std::int16_t>(85 + std::cos(n * 0.92) * n * 5));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 38 * 900);
}
BENCHMARK(BM_mies5b_spiral);

void BM_puttext(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.show.puttext(3000, 1000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 19000);
}
BENCHMARK(BM_puttext);

void BM_putsini(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.show.putsini();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * 321);
}
BENCHMARK(BM_putsini);

void BM_fflip(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.show.fflip(b.show.vs3, b.show.vs);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 32000);
}
BENCHMARK(BM_fflip);

void BM_tsang3(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.show.tsang3(12345, b.show.vs4, b.show.vs5);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_tsang3);

// vertoki's cloud: 1000 points turned and projected, blobs stamped, smoothed, presented.
void BM_drotate(benchmark::State& state) {
    Bench b;
    b.cloud();
    for (int n = 0; n < 80; ++n) b.show.vs[static_cast<std::uint16_t>(320 * (n / 10) + n % 10)] = 40;
    for (auto _ : state) {
        b.show.drotate();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_drotate);

// One killi frame (noise shift, lookup of 21,333 pixels, map drift over 64,000 words,
// smoothing, stamps, fade, presentation) plus the next frame's noise shift.
void BM_killi_frame(benchmark::State& state) {
    Bench b;
    b.music(8, 0, 2);
    for (auto _ : state) {
        try {
            b.show.killi();
        } catch (const Stop&) {}
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_killi_frame);

}  // namespace
