#pragma once
// A session: one run of the show, with what every front end (the window, headless, recording, the
// timedemo, the web page) does around it. It builds the machine from the options, sets where the data files
// are looked for, refuses bad data files before anything is shown, opens the trace, runs the show
// with the front end's music loader, and closes the trace. At every refresh it runs its stages
// (host/stages.h): two of its own and those the front end added. A front end keeps only what
// differs: its window or sink, its loader, its stages and its last words.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/options.h"
#include "host/snapshots.h"
#include "host/stages.h"
#include "platform/files.h"
#include "platform/midas.h"
#include "platform/openmpt_music.h"
#include "platform/trace.h"

namespace platform {
class DataFiles;
class Machine;
class SteeredMusic;
struct mpInformation;
}  // namespace platform

namespace demo33 {
class Show;
}

namespace app {

// Search order for the archive and the module (demo33/facts.h): --data / --music, then the current directory,
// then the bundled data folders of a program in `bundledDir` (see host/data_dirs.h).
void configureFiles(platform::DataFiles& files, const Options& options,
                    const std::filesystem::path& bundledDir = platform::programDir());

// Refuses an archive the show could not read with one line naming the file and the cause.
// Returns 0 when the archive can be used, otherwise the run-time error the show would end with:
// 2 not found, 5 access denied (also a directory or other non-file), 100 too short or unreadable.
int checkArchive(const platform::DataFiles& files, std::ostream& errors);

// Everything a session checks before it opens a window or writes anything: the archive, then the
// module (read into `module`, which the session's music loader then plays). Returns 0, or the exit
// code after one line naming the file and the cause (the module's refusal is the kit's exit 1).
// A module cut short that still sounds is played after one line saying what will be silent.
int checkFiles(const platform::DataFiles& files, std::vector<std::uint8_t>& module, std::ostream& errors);

// Opens --trace FILE (when given) into `trace` and starts the machine's trace there, the header
// naming the clock the run follows (--deterministic, --record and --timedemo: the deterministic
// one). Returns 0, or 1 after one line naming the file and the cause.
int openTrace(platform::Machine& machine, platform::TraceWriter& trace, const Options& options, std::ostream& errors);

// Closes the trace when one was opened. Returns false after one line naming the file when a
// write to it failed, so the run ends with an error.
bool closeTrace(platform::TraceWriter& trace, const Options& options, std::ostream& errors);

// The kit's loader for the deterministic clock: the checked `module` (which must outlive the
// loader) played by DeterministicMusic at `fps`, every rendered sample handed to `sink` (may be empty).
platform::MusicLoader deterministicLoader(const std::vector<std::uint8_t>& module, int fps,
                                          platform::AudioSink sink = {});

// Opens the front end's audio output (the sound card, the page's WebAudio); on failure returns
// nullptr and sets `whyNot` to what the user is told ("no audio device (...)").
using OpenAudioOutput = std::function<std::unique_ptr<platform::AudioOutput>(std::string& whyNot)>;

// The kit's loader in real time: the module streamed to the output `open` gives, unless the show
// asked for the silent device; the silent device (following the wall clock) also when no output
// can be opened, and from the moment an output is lost. Each of those is said once on `errors`.
// `module` and `errors` must outlive the loader.
platform::MusicLoader realTimeLoader(const std::vector<std::uint8_t>& module, OpenAudioOutput open,
                                     std::ostream& errors);

// How often a front end shows a picture at most: a display cannot show more than about 120 a
// second, and an unpaced run must not be held up by presenting every refresh.
class PresentGate {
public:
    static constexpr std::chrono::microseconds kMinInterval{8333};
    // True (and the interval starts again) when a picture may be shown now.
    bool due(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

private:
    std::chrono::steady_clock::time_point last_{};
};

// How a run ended: the show's own exit code and whether the trace (if any) was written.
struct RunResult {
    int showCode = 0;
    bool traceWritten = true;
    bool quitRequested = false;  // the window closed or a signal (not a failed trace): the abort path ran
    // The program's exit code: the show's, else 1 when the trace could not be written.
    int exitCode() const { return showCode != 0 ? showCode : traceWritten ? 0 : 1; }
};

class Session {
public:
    // `console` receives what the show prints (the dots, the closing line); null keeps it in
    // memory (a recording is not a terminal session), for consoleText(). `bundledDir` is the
    // last place the data files are looked for.
    Session(const Options& options, std::ostream* console, std::ostream& errors,
            const std::filesystem::path& bundledDir = platform::programDir());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Checks the data files, then --start against the module (a time beyond the show's end, an
    // order or row it does not have: exit code 2), reads the snapshot cache when one is used, and
    // opens the trace. Returns 0, or the exit code after one line naming the file or option and
    // the cause; nothing has been shown or written then.
    int prepare();

    // --- Snapshots (host/snapshots.h): the state before each scene, kept as the show passes.
    // Whether this run takes and restores them (default on; a recording and the timedemo, which
    // must match a run from the beginning sample for sample, turn them off before prepare()).
    void useSnapshots(bool on) { snapshotsOn_ = on; }
    // The cache folder (cacheDir()) to read at prepare() and, when `write`, to write the exact
    // snapshots taken to at the end of run(). Before prepare().
    void useSnapshotCache(std::filesystem::path dir, bool write);
    // Adds a set written by --make-snapshots (the page's bundled one). False, with `why`, when it
    // is not one or was made from other data files or at another fps. After prepare().
    bool addSnapshots(const std::vector<std::uint8_t>& bytes, std::string& why);
    const SnapshotSet& snapshots() const { return snapshots_; }

    platform::Machine& machine() { return *machine_; }
    // What runs at every refresh. The session holds TraceCheck and Skip; a front end adds the
    // others it needs before run() and keeps their handles for as long as they should run.
    Stages& stages() { return stages_; }
    const Options& options() const { return options_; }
    std::ostream& errors() { return errors_; }
    // The checked module, valid after prepare(); the loaders play this copy.
    const std::vector<std::uint8_t>& module() const { return module_; }

    // The deterministic loader at the options' fps, the rendered audio handed to `sink`.
    platform::MusicLoader deterministicLoader(platform::AudioSink sink = {}) const;

    // Runs the show with `loader`, the stages at every refresh. Closes the trace afterwards. With
    // --start, the show first runs unpaced and unseen on the deterministic clock up to the scene's
    // first refresh (see skipping()).
    RunResult run(platform::MusicLoader loader);

    // Writes the exact snapshots taken (and the timeline) to `file`. False with `why` on failure.
    bool writeSnapshots(const std::filesystem::path& file, std::string& why) const;

    // False once a write to the trace has failed (the reason was said when it was closed).
    bool traceWritten() const { return trace_.good(); }

    // --- Moving through the show: the front ends' keys (PageDown, PageUp, Space), never the show's.
    // To the start of the next scene: the show runs on, fast-forwarded, to that scene's first
    // refresh. Nothing happens in the last scene.
    void nextScene();
    // To the start of the running scene, or of the one before when this one began less than
    // kBackTwice ago: the show starts again and fast-forwards there (what it prints on the way is
    // not shown, and the trace counts its refreshes from 0 again).
    void sceneStart();
    static constexpr double kBackTwice = 2.0;  // seconds of show
    // Space: holds or releases the music; while paused a front end's Pause stage holds the
    // refresh, keeping its window responsive, until paused() is false again or a quit is asked for.
    void togglePause();
    bool paused() const { return paused_; }

    // --- Time: seconds of music from the show's first refresh. Refresh k is at
    // DeterministicMusic::framesBefore(k, fps, rate) / rate (fps: the options', 35 when unpaced).
    // seek(t) goes to the first refresh whose time is t or later (t below 0 is 0, beyond the show's
    // end its last refresh): from the snapshot of the scene before that moment when there is one
    // (or on from here when that is nearer), fast-forwarding the rest of the way. Like PageUp
    // and PageDown, from a front end's Input stage.
    void seek(double seconds);
    static constexpr double kSeekStep = 5.0;  // Left and Right, seconds
    double timeNow() const;
    // The time of the show's last refresh (known once the module is checked), else 0.
    double showLength() const;
    struct SceneMark {
        std::string_view name;
        double start;  // the time of its first refresh, when known
        bool known;
    };
    // The ten scenes, each with its start where known (from snapshots, or reached in this run).
    std::vector<SceneMark> timeline() const;
    // The time of refresh k, and the first refresh at time t or later.
    double timeOf(std::uint64_t k) const;
    std::uint64_t refreshAt(double seconds) const;
    // The first refresh whose report has reached the music's frame `frame` (a row starting there).
    std::uint64_t refreshReaching(std::uint64_t frame) const;

    // True while the show fast-forwards towards a scene: unpaced, silent, not traced. The Skip
    // stage then ends each refresh: only TraceCheck and Input run (a front end's Input may answer
    // its window or page now and then). The first refresh played after a skip, a pause or the
    // start is marked `resumed` (host/stages.h).
    bool skipping() const { return skipping_; }

    // The running scene's position in the order, 0..9 (-1 before the first), and its name
    // ("" before the first).
    int sceneIndexNow() const;
    // How far the last reported position was behind the audio being played, in ms (0 on the
    // deterministic clock and the silent device), and the audio output's underruns so far.
    double musicLagMs() const;
    std::uint64_t audioUnderruns() const;

    // What the show printed while the console was kept in memory, with a final newline; empty
    // when nothing was. A failed run shows it: a memory manager report is part of the reason.
    std::string consoleText() const;

private:
    class Backend;
    friend class Backend;
    // Where a jump goes: a scene's start, or a refresh.
    struct Target {
        int scene = -1;
        std::optional<std::uint64_t> refresh;
    };
    void jump(Target target, bool backwards);
    std::shared_ptr<const Snapshot> startFor(const Target& target) const;
    bool exactClock() const;                                    // the run follows the deterministic clock
    std::uint64_t firstRefreshFrom(std::uint64_t frame) const;  // the first k with framesBefore(k) >= frame
    void takeSnapshot(demo33::Show& show, std::size_t scene);
    void restore(demo33::Show& show, const Snapshot& snapshot);
    int checkStart();
    void writeCache();
    void beforeReport();  // the music is about to report for a refresh
    // The session's own stages.
    void checkTrace(Refresh& refresh);
    void skipOrResume(Refresh& refresh);
    void skipTo(Target target);
    void arrive();
    int stepFps() const { return options_.fps > 0 ? options_.fps : 35; }

    Options options_;
    std::ostringstream captured_;
    std::ostream* console_;  // the show's console, or captured_
    std::ostream& errors_;
    Stages stages_;
    std::unique_ptr<platform::Machine> machine_;
    platform::TraceWriter trace_;
    std::vector<std::uint8_t> module_;

    std::ostringstream discarded_;                // the console while the show starts again
    platform::SteeredMusic* steered_ = nullptr;   // the playing backend's steering, when it has one
    platform::TraceWriter* heldTrace_ = nullptr;  // the trace, while skipping
    bool traceFailed_ = false;                    // TraceCheck asked the show to leave
    bool skipping_ = false;
    bool rewinding_ = false;
    bool paused_ = false;
    bool resumed_ = false;
    int target_ = 0;
    std::optional<std::uint64_t> targetRefresh_;
    bool snapshotsOn_ = true;
    std::filesystem::path cacheDir_;
    bool writeCache_ = false;
    std::optional<SnapshotKey> key_;
    SnapshotSet snapshots_;
    std::shared_ptr<const Snapshot> restoreFrom_;  // the snapshot the next show starts from
    std::shared_ptr<const Snapshot> lastTaken_;    // shares its unchanged pages with the next
    std::optional<std::uint64_t> lastRefresh_;     // the show's last refresh, from the module
    std::optional<std::uint64_t> startRefresh_;    // --start as a time or a position
    bool started_ = false;                         // the show has started once in this run
    std::string scene_;                            // the scene of the last report
    std::uint64_t sceneStarted_ = 0;               // the refresh it began at
    double lagMs_ = 0;
    std::uint64_t underruns_ = 0;
    Stages::Handle traceCheck_, skip_;
};

}  // namespace app
