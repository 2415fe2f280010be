// How long a jump takes on the deterministic clock, headless and unpaced: from the call (seek, or
// the start of run() for --start) to the first refresh played at the target. From snapshots in
// memory (one session that has passed every scene) and from the cache on disk (a new session per
// jump, as `demo33 --start` is). Prints one line per jump and the snapshots' sizes.
// Usage: seek_bench [CACHE_DIR]   (default: a fresh folder under the system's temporary folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/snapshots.h"
#include "platform/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

app::Options options() {
    app::Options o;
    o.showArgs = {"nosound"};
    o.deterministic = true;
    o.headless = true;
    return o;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "demo33-seek-bench";
    fs::remove_all(cache);
    std::ostringstream quiet;

    // One session: the whole show once (taking the snapshots), then jumps from the end backwards.
    app::Session session(options(), &quiet, quiet);
    session.useSnapshotCache(cache, true);
    if (session.prepare() != 0) return 1;
    std::vector<double> targets;
    std::vector<std::string> names;
    std::size_t next = 0;
    bool passed = false;
    Clock::time_point asked{};
    std::vector<double> took;
    auto input = session.stages().add(app::Stage::Input, [&](app::Refresh& r) {
        if (session.skipping()) return;
        if (asked != Clock::time_point{}) {
            took.push_back(ms(Clock::now() - asked));
            asked = {};
        }
        if (!passed) {
            if (r.machine.scene != "sorkki") return;
            passed = true;
            for (const auto& mark : session.timeline()) {
                targets.push_back(mark.start);
                names.push_back(std::string(mark.name) + " start");
                targets.push_back(mark.start + 7.3);
                names.push_back(std::string(mark.name) + " +7.3 s");
            }
        }
        if (next == targets.size()) {
            r.machine.quitRequested = true;
            return;
        }
        asked = Clock::now();
        session.seek(targets[next++]);
    });
    if (session.run(session.deterministicLoader()).exitCode() != 0) return 1;
    std::printf("from snapshots in memory (ms):\n");
    for (std::size_t n = 0; n < took.size(); ++n) std::printf("  %-20s %7.1f\n", names[n].c_str(), took[n]);

    std::printf(
        "from the cache on disk, a new session each (prepare: data checks and the cache read; then to the "
        "first refresh at the target; ms):\n");
    for (std::size_t n = 0; n < names.size(); ++n) {
        app::Options o = options();
        o.startSeconds = targets[n];
        app::Session fresh(o, &quiet, quiet);
        fresh.useSnapshotCache(cache, false);
        const auto begin = Clock::now();
        if (fresh.prepare() != 0) return 1;
        const auto prepared = Clock::now();
        Clock::time_point arrived{};
        auto stop = fresh.stages().add(app::Stage::Input, [&](app::Refresh& r) {
            if (fresh.skipping()) return;
            arrived = Clock::now();
            r.machine.quitRequested = true;
        });
        fresh.run(fresh.deterministicLoader());
        std::printf("  %-20s prepare %6.1f  jump %7.1f\n", names[n].c_str(), ms(prepared - begin),
                    ms(arrived - prepared));
    }
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(cache)) bytes += entry.file_size();
    std::printf("cache on disk: %.0f bytes for %u snapshots\n", static_cast<double>(bytes),
                static_cast<unsigned>(session.snapshots().count(true)));
    fs::remove_all(cache);
    return 0;
}
