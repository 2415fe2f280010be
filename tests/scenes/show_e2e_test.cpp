// The whole show on the bundled data.dat and piisli.s3m, on the deterministic clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

namespace {

constexpr int kFps = 35;

struct TraceLine {
    std::uint64_t k;
    unsigned pos, row;
    std::string screen, dac, scene;
};

struct ShowRun {
    int code = -1;
    std::string console, errors;
    std::string trace;  // the whole file
    std::vector<TraceLine> lines;
};

ShowRun playShow(const std::string& name) {
    const std::filesystem::path bundled = DEMO33_BUNDLED_DIR;
    // Named by process, so runs of the suite side by side keep their traces apart.
    const auto tracePath =
        std::filesystem::temp_directory_path() / ("demo33_e2e_" + name + "_" + std::to_string(::getpid()) + ".trace");
    ShowRun run;
    std::ostringstream console, errors;
    {
        platform::Machine m({256, &console, &errors});
        m.files.clearSearchDirs();
        using namespace demo33;
        m.files.setOverride(kArchiveName, bundled / kArchiveName);
        m.files.setOverride(kModuleName, bundled / kModuleName);
        m.midas.loader = [](const std::filesystem::path& file, bool) {
            return std::make_unique<platform::DeterministicMusic>(platform::loadCheckedModule(file, kFinalPosition),
                                                                  kFps, kSampleRate);
        };
        platform::TraceWriter trace;
        if (!trace.open(tracePath.string())) return run;
        m.startTrace(trace, kFps, "deterministic clock", kArchiveName, kModuleName);
        demo33::Show show(m);
        run.code = show.run({"nosound"});
        m.trace = nullptr;
        trace.close();
    }
    run.console = console.str();
    run.errors = errors.str();
    {
        std::ifstream in(tracePath, std::ios::binary);  // closed before the file is removed
        std::ostringstream whole;
        whole << in.rdbuf();
        run.trace = whole.str();
    }
    std::istringstream text(run.trace);
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TraceLine t;
        fields >> t.k >> t.pos >> t.row >> t.screen >> t.dac >> t.scene;
        run.lines.push_back(t);
    }
    std::filesystem::remove(tracePath);
    return run;
}

// Every scene is entered in order at its position: the scene before it returns on the first
// refresh that shows that position, and the next refresh belongs to the new scene. The show
// ends at position 28 with the closing line and exit code 0, and a second run gives the same
// trace, hash for hash.
TEST(Show, WholeShowFromTheFirstNoteToPosition28) {
    const ShowRun first = playShow("first");
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_EQ(first.errors, "");
    EXPECT_EQ(first.console, std::string(16, '.') + "\n" + platform::cp437ToUtf8(demo33::kClosingLine) + "\n");
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.trace.find('\r'), std::string::npos) << "trace lines end in a bare newline on every system";

    const std::pair<const char*, unsigned> scenes[] = {
        {"alku", 0},    {"vertoki", 5},    {"killi", 8},    {"trangi", 10}, {"kurttu", 12},
        {"kellik", 14}, {"arkipaiva", 19}, {"tyravyo", 22}, {"paskaa", 24}, {"sorkki", 26},
    };
    std::size_t at = 0;
    for (std::size_t s = 0; s < std::size(scenes); ++s) {
        const auto& [name, start] = scenes[s];
        SCOPED_TRACE(name);
        ASSERT_LT(at, first.lines.size());
        EXPECT_EQ(first.lines[at].scene, name);
        EXPECT_EQ(first.lines[at].pos, start);
        if (s > 0) {
            // The refresh just before: the previous scene's last, the first to show this position.
            EXPECT_EQ(first.lines[at - 1].pos, start);
            if (at >= 2) {
                EXPECT_LT(first.lines[at - 2].pos, start);
            }
        }
        while (at < first.lines.size() && first.lines[at].scene == name) ++at;
    }
    EXPECT_EQ(at, first.lines.size());  // nothing after sorkki

    for (std::size_t n = 0; n < first.lines.size(); ++n) {
        ASSERT_EQ(first.lines[n].k, n);
        if (n > 0) {
            ASSERT_GE(first.lines[n].pos, first.lines[n - 1].pos) << n;
        }
    }
    // The show's own last scene ends at its own literal position; the final position everything
    // else takes from facts.h (the module check, the recorder's progress, the tools) must be it.
    EXPECT_EQ(first.lines.back().pos, demo33::kFinalPosition);
    EXPECT_LT(first.lines[first.lines.size() - 2].pos, demo33::kFinalPosition);

    const ShowRun second = playShow("second");
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.trace == first.trace) << "the trace differs between two runs";
}

}  // namespace
