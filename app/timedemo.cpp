/*
 * Times the show scene by scene. TimedMusic wraps the music backend: play marks when the show
 * starts, and every position call, where the music is mixed, has its duration added to the pending
 * mixing time. The Count stage calls count once per rendered refresh. Each call charges the wall
 * time since the previous refresh, plus the pending mixing time, to the current scene's row. print
 * turns the rows into a table. runTimedemo connects these parts around one headless Session.
 */
#include "app/timedemo.h"

#include <cstdio>
#include <iostream>

#include "app/os.h"
#include "app/signals.h"
#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"

namespace app {

namespace {

// Passes everything to the real backend, reports when playing starts and how long each
// position report took (the music is mixed there).
class TimedMusic : public platform::MusicBackend {
public:
    TimedMusic(std::unique_ptr<platform::MusicBackend> inner, Timedemo::Clock clock, std::function<void()> onPlay,
               std::function<void(std::chrono::steady_clock::duration)> onPosition)
        : inner_(std::move(inner)),
          clock_(std::move(clock)),
          onPlay_(std::move(onPlay)),
          onPosition_(std::move(onPosition)) {}
    void play() override {
        inner_->play();
        onPlay_();
    }
    void position(platform::mpInformation& info) override {
        // The mixing happens inside the inner call, so the gap measured around it is the music's
        // share of this refresh.
        const auto before = clock_();
        inner_->position(info);
        onPosition_(clock_() - before);
    }
    void stop() override { inner_->stop(); }
    platform::SteeredMusic* steered() override { return inner_->steered(); }

private:
    std::unique_ptr<platform::MusicBackend> inner_;
    Timedemo::Clock clock_;
    std::function<void()> onPlay_;
    std::function<void(std::chrono::steady_clock::duration)> onPosition_;
};

constexpr int kInterruptedExitCode = 130;

// Converts a clock duration to seconds as a double, as the table uses them.
double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

Timedemo::Timedemo(int fps, Clock clock) : fps_(fps), clock_(std::move(clock)), created_(clock_()) {}

std::unique_ptr<platform::MusicBackend> Timedemo::timed(std::unique_ptr<platform::MusicBackend> music) {
    return std::make_unique<TimedMusic>(
        std::move(music), clock_,
        [this] {
            // Only the first play starts the times; a later play leaves them running.
            if (!playing_) started_ = last_ = clock_(), playing_ = true;
        },
        [this](std::chrono::steady_clock::duration d) { music_ += seconds(d); });
}

void Timedemo::restartClock() {
    started_ = last_ = clock_();
    playing_ = true;
    music_ = 0;
}

void Timedemo::count(const std::string& scene) {
    const auto now = clock_();
    // When counting starts before any play, the times begin at construction, so start-up reads 0
    // and the first refresh carries everything since then.
    if (!playing_) started_ = last_ = created_, playing_ = true;
    // A row is added only when the name differs from the last row, so a scene that comes back
    // after another scene gets a second row.
    if (scenes_.empty() || scenes_.back().name != scene) scenes_.push_back({scene, 0, 0, 0});
    scenes_.back().frames += 1;
    // For example, refreshes counted at 0.020 s and 0.035 s add 0.015 s for the second one.
    scenes_.back().seconds += seconds(now - last_);
    scenes_.back().music += music_;
    // The pending mixing time moves to this refresh and starts again from zero for the next.
    music_ = 0;
    last_ = now;
}

void Timedemo::print(std::ostream& out) const {
    auto rate = [](std::uint64_t frames, double secs) {
        char buf[32];
        // Without time to divide by, the column shows "-". This also covers the pictures column
        // when the mixing time is as large as the render time.
        if (secs > 0)
            std::snprintf(buf, sizeof buf, "%10.1f", static_cast<double>(frames) / secs);
        else
            std::snprintf(buf, sizeof buf, "%10s", "-");
        return std::string(buf);
    };
    char line[200];
    std::snprintf(line, sizeof line, "%-12s %8s %10s %10s\n", "scene", "frames", "fps", "pictures");
    out << line;
    std::uint64_t frames = 0;
    double render = 0, music = 0;
    auto row = [&](const std::string& name, std::uint64_t n, double secs, double mixing) {
        std::snprintf(line, sizeof line, "%-12s %8llu %s %s\n", name.c_str(), static_cast<unsigned long long>(n),
                      rate(n, secs).c_str(), rate(n, secs - mixing).c_str());
        out << line;
    };
    for (const Scene& s : scenes_) {
        row(s.name, s.frames, s.seconds, s.music);
        frames += s.frames;
        render += s.seconds;
        music += s.music;
    }
    row("show", frames, render, music);
    // For example, 7000 frames at 70 fps are 100 s of show; rendered in 25 s, that is 0.250 × real
    // time and 4.0 × faster.
    const double played = static_cast<double>(frames) / fps_;
    const double startup = playing_ ? seconds(started_ - created_) : 0.0;
    std::snprintf(line, sizeof line,
                  "start-up %.2f s; %.2f s of show at %d fps rendered in %.2f s: %.3f x real time (%.1f x faster)\n",
                  startup, played, fps_, render, played > 0 ? render / played : 0.0,
                  render > 0 ? played / render : 0.0);
    out << line;
    const double pictures = render - music;
    std::snprintf(line, sizeof line, "pictures alone (less %.2f s of music mixing) in %.2f s: %.1f x faster\n", music,
                  pictures, pictures > 0 ? played / pictures : 0.0);
    out << line;
}

// ---------------------------------------------------------------------------------------------

int runTimedemo(const Options& options) {
    Session session(options, nullptr, std::cerr);  // the dots and the closing line would only get in the way
    session.useSnapshots(false);                   // every scene timed as played from the beginning
    if (const int failed = session.prepare(); failed != 0) return failed;

    Timedemo timedemo(options.fps);
    // The refreshes fast-forwarded over are not counted (the Skip stage ends them); with --start the
    // times begin at the scene's first refresh.
    const auto countStage = session.stages().add(Stage::Count, [&](Refresh& r) {
        // Only the refresh that resumes at the --start target restarts the times, so the
        // fast-forward before it is not counted.
        if (options.startScene && r.resumed) timedemo.restartClock();
        timedemo.count(r.machine.scene);
    });
    RunResult result;
    {
        // The handlers live only for the run and are restored before anything is printed.
        QuitSignals signals(session.machine().quitRequested, QuitSignals::SecondSignal::KeepCleaningUp);
        const auto deterministic = session.deterministicLoader();
        result = session.run([&](const std::filesystem::path& file, bool silent) {
            // Every backend the deterministic loader makes is wrapped, so its play and mixing are
            // timed.
            return timedemo.timed(deterministic(file, silent));
        });
    }
    // When the show fails, no table is printed: the show's console text and its code are shown
    // instead.
    if (result.showCode != 0) {
        std::cout << session.consoleText() << std::flush;
        std::cerr << "demo33: the show stopped with exit code " << result.showCode << "\n";
        return result.showCode;
    }
    if (!result.traceWritten) return 1;
    timedemo.print(std::cout);
    if (const auto peak = peakResidentMegabytes()) std::cout << "peak resident size " << *peak << " MB\n";
    // An interrupted run still prints the table for the part that was played, then ends with 130.
    if (result.quitRequested) {
        std::cout << "(interrupted: the times cover the part that was played)\n";
        return kInterruptedExitCode;
    }
    return 0;
}

}  // namespace app
