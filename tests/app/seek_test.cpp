// Seeking on the deterministic clock: whatever way the show gets to a moment (a snapshot restored
// from memory or from the cache, then fast-forwarding; or fast-forwarding from the beginning or
// from where it is), the trace from there holds exactly the whole show's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/session.h"
#include "host/snapshots.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

struct Line {
    std::uint64_t k;
    std::string text;
};

std::vector<Line> traceLines(const fs::path& file) {
    std::vector<Line> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back({std::stoull(line), line});
    return lines;
}

fs::path scratch(const std::string& name) {
    const auto dir = fs::temp_directory_path() /
                     ("demo33-seek-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    return dir / name;
}

app::Options deterministic(const fs::path& trace) {
    app::Options o;
    o.showArgs = {"nosound"};
    o.deterministic = true;
    o.headless = true;
    o.tracePath = trace.string();
    return o;
}

// The whole show once, as played from the beginning without snapshots: the lines by k.
const std::vector<Line>& wholeShow() {
    static const std::vector<Line> lines = [] {
        const auto file = scratch("whole.txt");
        std::ostringstream quiet;
        app::Session session(deterministic(file), &quiet, quiet);
        session.useSnapshots(false);
        EXPECT_EQ(session.prepare(), 0);
        EXPECT_EQ(session.run(session.deterministicLoader()).exitCode(), 0);
        return traceLines(file);
    }();
    return lines;
}

// Each run of consecutive k in `lines` (a jump starts a new one) is the whole show's lines from
// its first k; returns the first k of each run.
std::vector<std::uint64_t> checkRuns(const std::vector<Line>& lines) {
    const auto& whole = wholeShow();
    std::vector<std::uint64_t> starts;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n == 0 || lines[n].k != lines[n - 1].k + 1) starts.push_back(lines[n].k);
        EXPECT_LT(lines[n].k, whole.size());
        if (lines[n].k >= whole.size()) break;
        EXPECT_EQ(lines[n].text, whole[lines[n].k].text) << "line " << n;
        if (::testing::Test::HasFailure()) break;
    }
    return starts;
}

TEST(Seek, JumpsBackAndForthGiveTheWholeShowsLines) {
    const auto file = scratch("jumps.txt");
    std::ostringstream quiet;
    app::Session session(deterministic(file), &quiet, quiet);
    ASSERT_EQ(session.prepare(), 0);
    // At refresh `at` (counted while playing), the step's jump; the targets it must reach.
    struct Step {
        std::uint64_t at;
        std::function<void()> jump;
    };
    std::vector<std::uint64_t> expected = {0};
    const std::vector<Step> steps = {
        {600, [&] { session.seek(150.0); }},                   // on, fast-forward from here
        {50, [&] { session.seek(20.5); }},                     // back: the snapshot of alku or vertoki
        {80, [&] { session.seek(150.0); }},                    // on again: now from a snapshot
        {40, [&] { session.seek(session.timeNow() - 5.0); }},  // Left
        {40, [&] { session.seek(session.timeNow() + 5.0); }},  // Right
        {30, [&] { session.sceneStart(); }},                   // PageUp: this scene's start
        {10, [&] { session.nextScene(); }},                    // PageDown
        {20, [&] { session.seek(0.0); }},                      // the very beginning
        {20, [&] { session.seek(10000.0); }},                  // beyond the end: the last refresh
    };
    std::size_t next = 0;
    std::uint64_t played = 0;
    auto input = session.stages().add(app::Stage::Input, [&](app::Refresh& r) {
        if (session.skipping() || next == steps.size()) return;
        if (++played < steps[next].at) return;
        played = 0;
        steps[next++].jump();
        (void)r;
    });
    ASSERT_EQ(session.run(session.deterministicLoader()).exitCode(), 0);
    EXPECT_EQ(next, steps.size());
    const auto starts = checkRuns(traceLines(file));
    ASSERT_EQ(starts.size(), steps.size() + 1);
    EXPECT_EQ(starts[1], session.refreshAt(150.0));
    EXPECT_EQ(starts[2], session.refreshAt(20.5));
    EXPECT_EQ(starts[3], session.refreshAt(150.0));
    EXPECT_EQ(starts[8], 0u);
    EXPECT_EQ(starts[9], wholeShow().back().k);
    EXPECT_DOUBLE_EQ(session.showLength(), session.timeOf(wholeShow().back().k));
    for (const auto& mark : session.timeline()) EXPECT_TRUE(mark.known) << mark.name;
}

TEST(Seek, StartsAtEveryScene_AndMomentsFromTheCache) {
    const auto cache = scratch("cache");
    fs::remove_all(cache);
    {  // the first run writes the cache
        std::ostringstream quiet;
        app::Session session(deterministic(scratch("first.txt")), &quiet, quiet);
        session.useSnapshotCache(cache, true);
        ASSERT_EQ(session.prepare(), 0);
        ASSERT_EQ(session.run(session.deterministicLoader()).exitCode(), 0);
        EXPECT_EQ(session.snapshots().count(true), app::kScenes.size());
    }
    const auto& whole = wholeShow();
    const auto firstWith = [&](const std::function<bool(const std::string&)>& match) {
        for (const auto& line : whole)
            if (match(line.text)) return line.k;
        return std::uint64_t{0};
    };
    const char* starts[] = {"alku",    "vertoki", "killi",  "trangi", "kurttu", "kellik", "arkipaiva",
                            "tyravyo", "paskaa",  "sorkki", "0.0",    "0:00.5", "30.3",   "1:42.5",
                            "200.01",  "18/32",   "5/0",    "0/17",   "28/0"};
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        const auto file = scratch("start.txt");
        const std::string startArg = std::string("--start=") + start;
        const std::string traceArg = "--trace=" + file.string();
        const char* argv[] = {"demo33", "nosound", "--deterministic", "--headless", startArg.c_str(), traceArg.c_str()};
        app::Options options;
        std::ostringstream out;
        ASSERT_EQ(app::parseCommandLine(6, argv, options, out, out), -1) << out.str();
        std::ostringstream quiet;
        app::Session session(options, &quiet, quiet);
        session.useSnapshotCache(cache, false);
        ASSERT_EQ(session.prepare(), 0) << quiet.str();
        // The first refresh expected, from the whole show's trace.
        std::uint64_t k0 = 0;
        if (options.startScene)
            k0 = firstWith([&](const std::string& t) {
                return t.ends_with(" " + std::string(app::kScenes[*options.startScene]));
            });
        else if (options.startSeconds)
            k0 = session.refreshAt(*options.startSeconds);
        else
            k0 = firstWith([&](const std::string& t) {
                std::istringstream in(t);
                std::uint64_t k;
                int pos, row;
                in >> k >> pos >> row;
                return pos == options.startOrderRow->first && row == options.startOrderRow->second;
            });
        EXPECT_GE(session.timeOf(k0), options.startSeconds.value_or(0.0) - 1e-9);
        // Only some refreshes from there: --frames counts from the show's first refresh.
        app::Options limited = options;
        (void)limited;
        auto stop = session.stages().add(app::Stage::Input, [&](app::Refresh& r) {
            if (!session.skipping() && r.machine.refreshCount >= k0 + 120) r.machine.quitRequested = true;
        });
        ASSERT_EQ(session.run(session.deterministicLoader()).exitCode(), 0);
        const auto lines = traceLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().k, k0);
        EXPECT_EQ(checkRuns(lines).size(), 1u);
    }
}

TEST(Seek, ASnapshotSetRefusesOtherDataFilesAndDamage) {
    app::SnapshotKey key{10, 1, 20, 2, 35};
    app::SnapshotSet set(key);
    const auto bytes = set.serialise();
    std::string why;
    app::SnapshotSet read;
    EXPECT_TRUE(read.parse(bytes, key, why)) << why;
    auto other = key;
    other.moduleHash = 3;
    EXPECT_FALSE(read.parse(bytes, other, why));
    EXPECT_NE(why.find("made from other data files"), std::string::npos) << why;
    other = key;
    other.fps = 60;
    EXPECT_FALSE(read.parse(bytes, other, why));
    EXPECT_EQ(why, "taken at 35 fps, this run steps at 60");
    auto damaged = bytes;
    damaged[damaged.size() / 2] ^= 1;
    EXPECT_FALSE(read.parse(damaged, key, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_FALSE(read.parse({1, 2, 3}, key, why));
    EXPECT_EQ(why, "not a snapshot set");
}

}  // namespace
