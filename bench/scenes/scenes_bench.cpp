// One frame of each scene: the show preloaded from the bundled pictures as at start-up, then
// the scene run on a music clock that stays inside the order positions of its main loop (four
// refreshes a row, as at 35 fps), short of the cues that end it, so it never ends. The clock counts the frames: each
// refresh is one benchmark iteration, and the scene's own set-up before its first refresh
// is not timed. Bytes processed count one 64,000-byte picture a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace {

struct Done {};

class FrameClock : public platform::MusicBackend {
public:
    FrameClock(benchmark::State& state, std::uint16_t first, std::uint16_t last)
        : state_(state), first_(first), positions_(static_cast<std::uint16_t>(last - first + 1)) {}
    void play() override {}
    void position(platform::mpInformation& info) override {
        if (timing && !state_.KeepRunning()) throw Done{};
        const std::uint64_t row = refreshes_++ / 4;
        info.pos = static_cast<std::uint16_t>(first_ + row / 64 % positions_);
        info.row = static_cast<std::uint16_t>(row % 64);
    }
    void stop() override {}
    bool timing = false;  // refreshes before the scene starts are not frames

private:
    benchmark::State& state_;
    std::uint16_t first_, positions_;
    std::uint64_t refreshes_ = 0;
};

void frame(benchmark::State& state, void (demo33::Show::*scene)(), std::uint16_t first, std::uint16_t last) {
    std::ostringstream console;
    platform::Machine machine({256, &console, &console});
    const std::filesystem::path bundled = DEMO33_BUNDLED_DIR;
    machine.files.clearSearchDirs();
    machine.files.setOverride(demo33::kArchiveName, bundled / demo33::kArchiveName);
    FrameClock* clock = nullptr;
    machine.midas.loader = [&](const std::filesystem::path&, bool) {
        auto made = std::make_unique<FrameClock>(state, first, last);
        clock = made.get();
        return made;
    };
    demo33::Show show(machine);
    show.startup({"nosound"});
    show.gfx400();
    show.buildSineTables();
    show.setkeyint();
    machine.midas.midasPlayModule(show.module, 0);
    show.musicRefresh();  // a scene may look at the music before its first refresh
    clock->timing = true;
    try {
        for (;;) (show.*scene)();  // a scene that ends anyway starts over
    } catch (const Done&) {}
    show.resetkeyint();
    // One picture a frame: the figure reads as a number of picture copies.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}

// Each scene with the order positions of its main loop. alku fades out from the end of 2 on,
// vertoki at 7 and trangi in the second half of 11; those frames are lighter than the ones
// timed here.
BENCHMARK_CAPTURE(frame, alku, &demo33::Show::alku, 0, 1);
BENCHMARK_CAPTURE(frame, vertoki, &demo33::Show::vertoki, 5, 6);
BENCHMARK_CAPTURE(frame, killi, &demo33::Show::killi, 8, 9);
BENCHMARK_CAPTURE(frame, trangi, &demo33::Show::trangi, 10, 10);
BENCHMARK_CAPTURE(frame, kurttu, &demo33::Show::kurttu, 12, 13);
BENCHMARK_CAPTURE(frame, kellik, &demo33::Show::kellik, 14, 18);
BENCHMARK_CAPTURE(frame, arkipaiva, &demo33::Show::arkipaiva, 19, 21);
BENCHMARK_CAPTURE(frame, tyravyo, &demo33::Show::tyravyo, 22, 23);
BENCHMARK_CAPTURE(frame, paskaa, &demo33::Show::paskaa, 24, 25);
BENCHMARK_CAPTURE(frame, sorkki, &demo33::Show::sorkki, 26, 27);

}  // namespace
