#pragma once
// Timing the show: how many refreshes (frames) each scene renders and how fast, and how the
// whole show's render time compares with the time it takes when played.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/options.h"
#include "platform/midas.h"

namespace app {

class Timedemo {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The start-up is timed from now. `clock` is for tests.
    explicit Timedemo(int fps, Clock clock = std::chrono::steady_clock::now);
    Timedemo(const Timedemo&) = delete;
    Timedemo& operator=(const Timedemo&) = delete;

    // Wraps the music backend so the timing of the show starts when the music does; what comes
    // before (loading, preparing pictures) is the start-up. The backend's steering is passed on.
    std::unique_ptr<platform::MusicBackend> timed(std::unique_ptr<platform::MusicBackend> music);

    // The times start again from now (the show has just got to where --start asked).
    void restartClock();

    // A refresh of `scene` has been rendered (the Count stage, host/stages.h).
    void count(const std::string& scene);

    struct Scene {
        std::string name;
        std::uint64_t frames = 0;
        double seconds = 0;
        double music = 0;  // of `seconds`, spent mixing the music
    };
    const std::vector<Scene>& scenes() const { return scenes_; }

    // The table: one line per scene (name, frames, frames per second with and without the
    // time spent mixing the music), the total, and the render time against the playing time
    // (frames / fps), with and without the music.
    void print(std::ostream& out) const;

private:
    int fps_;
    Clock clock_;
    std::chrono::steady_clock::time_point created_, started_, last_;
    bool playing_ = false;
    std::vector<Scene> scenes_;
    double music_ = 0;  // mixing time since the last refresh
};

// --timedemo: the deterministic show with no output, timed per scene and printed as the table
// above, with the peak memory. Returns the exit code.
int runTimedemo(const Options& options);

}  // namespace app
