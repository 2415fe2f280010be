/*
 * Plays the whole show through app::runShow, headless with a tiny generated module and the fixture
 * archive, and checks the console output, the trace file and the exit code. SetUp writes the
 * module and picks a trace path, then fills in the options, and TearDown deletes both files. Each
 * test changes only the options that matter to it before calling run(). The cases cover a full
 * deterministic run, bad input files refused before anything is printed, and a SIGTERM during a
 * real-time run.
 */
#include "app/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "demo33/tiny_s3m.h"
#include "scenes/scene_fixture.h"
#include "support/test_system.h"

namespace {

// The host end to end, headless on the deterministic clock, with the fixture archive and a tiny
// module whose rows last about one refresh.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        tinys3m::Module m = tinys3m::straight(30);
        m.speed = 3;
        m.tempo = 255;
        // The process id in both file names keeps test processes that run at the same time from
        // sharing files.
        module_ = m.write("demo33_run_" + std::to_string(::getpid()) + ".s3m");
        trace_ = std::filesystem::temp_directory_path() / ("demo33_run_" + std::to_string(::getpid()) + ".txt");
        options.headless = true;
        options.deterministic = true;
        options.showArgs = {"nosound"};
        options.dataFile = scenetest::fixtureArchive().string();
        options.musicFile = module_.string();
        options.tracePath = trace_.string();
    }
    void TearDown() override {
        std::filesystem::remove(module_);
        std::filesystem::remove(trace_);
    }
    int run() { return app::runShow(options, out, errors); }
    std::vector<std::string> traceLines() const {
        std::ifstream in(trace_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    app::Options options;
    std::ostringstream out, errors;
    std::filesystem::path module_, trace_;
};

// Sixteen dots, then the closing line converted from CP437 to UTF-8. The aborted run expects this
// same text, so the abort path still prints the whole row of dots and the closing line.
const std::string kEnding = std::string(16, '.') + "\n" + platform::cp437ToUtf8(demo33::kClosingLine) + "\n";

TEST_F(HeadlessRun, PlaysTheWholeShowAndTracesEveryRefresh) {
    ASSERT_EQ(run(), 0) << errors.str();
    EXPECT_EQ(out.str(), kEnding);
    const auto lines = traceLines();
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0].rfind("# data ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("fps 35, deterministic clock"), std::string::npos) << lines[0];
    // The first refresh traced starts with k 0 at order position 0, row 0.
    EXPECT_EQ(lines[2].rfind("0 0 0 ", 0), 0u) << lines[2];
    // The last refresh belongs to the scene named sorkki.
    EXPECT_EQ(lines.back().substr(lines.back().size() - 7), " sorkki");
}

TEST_F(HeadlessRun, RefusesBadFilesBeforeTheShow) {
    const auto badModule = tinys3m::straight(20).write("demo33_run_short_" + std::to_string(::getpid()) + ".s3m");
    options.musicFile = badModule.string();
    // A module whose order list has 20 positions is refused with exit code 1.
    EXPECT_EQ(run(), 1);
    std::filesystem::remove(badModule);
    EXPECT_NE(errors.str().find("order list has 20 positions"), std::string::npos) << errors.str();
    EXPECT_EQ(out.str(), "");  // refused before the first dot

    // The error text is cleared so the next find sees only the archive message.
    errors.str("");
    options.dataFile = "/nonexistent/data.dat";
    // A missing picture archive gives exit code 2.
    EXPECT_EQ(run(), 2);
    EXPECT_NE(errors.str().find("/nonexistent/data.dat: picture archive not found"), std::string::npos) << errors.str();
}

TEST_F(HeadlessRun, SigtermTakesTheAbortPath) {
    // In real time on the silent device the song lasts almost a minute: the signal lands mid-show.
    options.deterministic = false;
    std::atomic<bool> running{true};
    // This starts true, so the skip below happens only when sending the signal was tried and
    // failed.
    std::atomic<bool> sent{true};
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The signal is sent only if run() has not returned yet.
        if (running) sent = testsupport::sendTerminateToSelf();
    });
    const int code = run();
    running = false;
    sender.join();
    if (!sent) GTEST_SKIP() << "no SIGTERM on this system (Ctrl+C there is a console event for every process on it)";
    EXPECT_EQ(code, 0) << errors.str();
    EXPECT_EQ(out.str(), kEnding);
    const auto lines = traceLines();
    ASSERT_GE(lines.size(), 3u);
    std::istringstream last(lines.back());
    unsigned k = 0, pos = 0;
    last >> k >> pos;
    // The second field of the last trace line is the order position, and a value below 28 shows
    // that the song stopped early.
    EXPECT_LT(pos, 28u) << "the show was not cut short: " << lines.back();
}

}  // namespace
