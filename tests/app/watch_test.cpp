// Starting at a scene, skipping and pausing, through the shared session on the deterministic clock:
// every way of getting to a scene gives exactly the lines the whole show gives from that
// scene's first refresh on (same k, same hashes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo33/tiny_s3m.h"
#include "host/scenes.h"
#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"
#include "scenes/scene_fixture.h"

namespace {

struct Played {
    int code = -1;
    std::vector<std::string> lines;  // the trace without its comments
    std::string console;
};

class Watching : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tinys3m::Module m = tinys3m::straight(30);
        m.speed = 3;
        m.tempo = 255;  // a row lasts about one refresh
        module_ = m.write("demo33_watch_" + std::to_string(::getpid()) + ".s3m");
        full_ = new Played(play(options()));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove(module_);
        delete full_;
    }

    static app::Options options() {
        app::Options o;
        o.headless = true;
        o.deterministic = true;
        o.showArgs = {"nosound"};
        o.dataFile = scenetest::fixtureArchive().string();
        o.musicFile = module_.string();
        o.tracePath =
            (std::filesystem::temp_directory_path() / ("demo33_watch_" + std::to_string(::getpid()) + ".txt")).string();
        return o;
    }

    // Plays the show; `script` runs at every refresh, as a front end's Input stage would.
    using Script = std::function<void(app::Session&, platform::Machine&)>;
    static Played play(const app::Options& o, const Script& script = {}) {
        std::ostringstream console, errors;
        app::Session session(o, &console, errors, scenetest::fixtureArchive().parent_path());
        Played p;
        if ((p.code = session.prepare()) != 0) return p;
        app::Stages::Handle keys;
        if (script)
            keys = session.stages().add(app::Stage::Input, [&](app::Refresh& r) { script(session, r.machine); });
        p.code = session.run(session.deterministicLoader()).exitCode();
        {
            std::ifstream in(*o.tracePath);
            for (std::string l; std::getline(in, l);)
                if (l.rfind('#', 0) != 0) p.lines.push_back(l);
        }  // closed: a file still open cannot be removed on Windows
        std::filesystem::remove(*o.tracePath);
        p.console = console.str();
        EXPECT_EQ(errors.str(), "");
        return p;
    }

    // The index of the scene's first line in the whole show's trace.
    static std::size_t first(int scene) {
        const std::string name = " " + std::string(app::kScenes[static_cast<std::size_t>(scene)]);
        const auto& lines = full_->lines;
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.size() > name.size() && l.compare(l.size() - name.size(), name.size(), name) == 0;
        });
        return static_cast<std::size_t>(it - lines.begin());
    }
    // The whole show's lines [0, upTo) followed by those from `from` on.
    static std::vector<std::string> spliced(std::size_t upTo, std::size_t from) {
        std::vector<std::string> lines(full_->lines.begin(), full_->lines.begin() + static_cast<long>(upTo));
        lines.insert(lines.end(), full_->lines.begin() + static_cast<long>(from), full_->lines.end());
        return lines;
    }

    static std::filesystem::path module_;
    static Played* full_;
};

std::filesystem::path Watching::module_;
Played* Watching::full_ = nullptr;

TEST_F(Watching, StartAtEveryScene) {
    ASSERT_EQ(full_->code, 0);
    for (int scene = 0; scene < static_cast<int>(app::kScenes.size()); ++scene) {
        const std::size_t from = first(scene);
        ASSERT_LT(from, full_->lines.size()) << app::kScenes[static_cast<std::size_t>(scene)] << " is never played";
        ASSERT_GT(full_->lines.size() - from, 20u);
        app::Options o = options();
        o.startScene = scene;
        const Played p = play(o);
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.console, full_->console) << "the dots and the closing line, once each";
        EXPECT_TRUE(p.lines == spliced(0, from)) << "--start " << app::kScenes[static_cast<std::size_t>(scene)];
    }
}

// The keys of the window and the page, as the session's calls, pressed at a refresh counted from a
// scene's first one. The refresh where a skip is asked for is the first one not traced.
TEST_F(Watching, SkipAndPauseByScriptedKeys) {
    enum Key { PageDown, PageUp, Space };
    const struct {
        const char* what;
        int scene, at;
        std::vector<Key> keys;
        int expectScene;  // -1: the whole show unchanged
    } cases[] = {
        {"PageDown goes to the next scene", 2, 10, {PageDown}, 3},
        {"PageDown twice at once skips two", 6, 5, {PageDown, PageDown}, 8},
        {"PageDown in the last scene does nothing", 9, 5, {PageDown}, -1},
        {"PageUp long after the start goes back to it", 5, 100, {PageUp}, 5},
        {"PageUp just after the start goes to the scene before", 5, 10, {PageUp}, 4},
        {"PageUp in the first scene goes back to it", 0, 3, {PageUp}, 0},
        {"Space pauses, Space again plays on: nothing changes", 3, 7, {Space}, -1},
    };
    for (const auto& c : cases) {
        const std::size_t at = first(c.scene) + static_cast<std::size_t>(c.at);
        bool pressed = false;
        int pausedRefreshes = 0;
        const Played p = play(options(), [&](app::Session& session, platform::Machine& m) {
            if (!pressed && m.refreshCount == at) {
                pressed = true;
                for (const Key k : c.keys) {
                    if (k == PageDown) session.nextScene();
                    if (k == PageUp) session.sceneStart();
                    if (k == Space) session.togglePause();
                }
            }
            // A front end holds the refresh while paused; here Space is pressed again after a while.
            while (session.paused())
                if (++pausedRefreshes == 3) session.togglePause();
        });
        EXPECT_EQ(p.code, 0) << c.what;
        EXPECT_EQ(p.console, full_->console) << c.what;
        const auto expected = c.expectScene < 0 ? full_->lines : spliced(at, first(c.expectScene));
        EXPECT_TRUE(p.lines == expected) << c.what << ": " << p.lines.size() << " lines, " << expected.size()
                                         << " expected";
    }
}

// The session's own stages: while the show fast-forwards to --start's scene only TraceCheck and
// Input run; from the scene's first refresh on every stage runs, that first one marked resumed.
TEST_F(Watching, WhileSkippingOnlyInputRunsAndTheSceneResumes) {
    constexpr int kScene = 3;
    const std::uint64_t arrival = first(kScene);
    app::Options o = options();
    o.startScene = kScene;
    std::ostringstream console, errors;
    app::Session session(o, &console, errors, scenetest::fixtureArchive().parent_path());
    ASSERT_EQ(session.prepare(), 0);
    EXPECT_THROW(auto taken = session.stages().add(app::Stage::Skip, [](app::Refresh&) {}), std::logic_error);

    struct Ran {
        std::uint64_t k;
        app::Stage stage;
        bool resumed;
    };
    std::vector<Ran> ran;
    const auto note = [&](app::Stage stage) {
        return [&ran, stage](app::Refresh& r) { ran.push_back({r.machine.refreshCount, stage, r.resumed}); };
    };
    const auto input = session.stages().add(app::Stage::Input, note(app::Stage::Input));
    const auto record = session.stages().add(app::Stage::Record, note(app::Stage::Record));
    const auto pace = session.stages().add(app::Stage::Pace, note(app::Stage::Pace));
    ASSERT_EQ(session.run(session.deterministicLoader()).exitCode(), 0) << errors.str();

    ASSERT_FALSE(ran.empty());
    const std::uint64_t last = ran.back().k;
    ASSERT_GT(last, arrival);
    std::size_t i = 0;
    for (std::uint64_t k = 0; k <= last; ++k) {
        std::vector<app::Stage> want{app::Stage::Input};
        if (k >= arrival) want.insert(want.end(), {app::Stage::Record, app::Stage::Pace});
        for (const app::Stage stage : want) {
            ASSERT_LT(i, ran.size()) << "refresh " << k;
            EXPECT_EQ(ran[i].k, k);
            EXPECT_EQ(app::stageName(ran[i].stage), std::string(app::stageName(stage))) << "refresh " << k;
            EXPECT_EQ(ran[i].resumed, k == arrival && stage != app::Stage::Input) << "refresh " << k;
            ++i;
        }
    }
    EXPECT_EQ(i, ran.size());
}

}  // namespace
