/*
 * Runs the show on a platform::Machine for any front end. The free functions check the data files,
 * open and close the trace and make the music backends, and Session ties them together. prepare
 * must come before run: it checks the files, finds the show's last refresh and the --start target,
 * and loads cached snapshots. run wraps every music backend so that each position report first
 * calls beforeReport, which follows the scene and ends a skip. A jump back, or one a snapshot
 * reaches sooner, makes the show quit by its abort path and start again, restored from a snapshot
 * and fast-forwarded.
 */
#include "host/session.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "host/data_dirs.h"
#include "host/scenes.h"
#include "host/utf8_path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/machine_state.h"
#include "platform/trace.h"

namespace app {

// --data and --music name the archive and the module outright. The search list is rebuilt on each
// call, with the current directory added before the bundled directories.
void configureFiles(platform::DataFiles& files, const Options& options, const std::filesystem::path& bundledDir) {
    if (options.dataFile) files.setOverride(demo33::kArchiveName, pathFromUtf8(*options.dataFile));
    if (options.musicFile) files.setOverride(demo33::kModuleName, pathFromUtf8(*options.musicFile));
    files.clearSearchDirs();
    files.addSearchDir(".");
    for (const auto& dir : bundledDataDirs(bundledDir)) files.addSearchDir(dir);
}

// Returns 0 when the archive can be opened and is long enough. Otherwise it prints one line naming
// the path and returns 2 for a missing file and 5 for a directory, another kind of non-regular
// file or denied access. Other failures and a short file give 100.
int checkArchive(const platform::DataFiles& files, std::ostream& errors) {
    namespace fs = std::filesystem;
    const auto path = files.resolve(demo33::kArchiveName);
    const auto refuse = [&](int code, const std::string& cause) {
        errors << "demo33: " << path.string() << ": " << cause << '\n';
        return code;
    };
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A missing archive is told apart from other failures so that the message can list the places
    // looked in.
    if (status.type() == fs::file_type::not_found)
        return refuse(2, notFoundMessage("picture archive", files.candidates(demo33::kArchiveName)));
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // A directory (or a pipe, or a device) is no archive; opening one is refused as access denied.
    if (status.type() == fs::file_type::directory) return refuse(5, "is a directory, not the picture archive");
    if (status.type() != fs::file_type::regular) return refuse(5, "not a regular file, so not the picture archive");
    // Opening and at once closing proves the file opens before the show starts. errno is saved
    // before anything else can change it.
    if (std::FILE* f = platform::openFile(path, "rb")) {
        std::fclose(f);
    } else {
        const int err = errno;
        return refuse(err == EACCES ? 5 : 100, std::string("cannot open the picture archive: ") + std::strerror(err));
    }
    const auto size = fs::file_size(path, ec);
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // A file with fewer bytes than the show reads is refused; a longer one passes.
    if (size < demo33::kArchiveBytes)
        return refuse(100, "picture archive too short: " + std::to_string(size) + " bytes, the show reads " +
                               std::to_string(demo33::kArchiveBytes));
    return 0;
}

int checkFiles(const platform::DataFiles& files, std::vector<std::uint8_t>& module, std::ostream& errors) {
    // The archive is checked before the module. A found module is read and checked into `module`,
    // which the loaders below use later. A loader warning is printed but does not fail the check;
    // a missing module or a MusicError gives Midas's failure code.
    if (const int code = checkArchive(files, errors); code != 0) return code;
    const auto music = files.resolve(demo33::kModuleName);
    if (std::error_code ec; std::filesystem::status(music, ec).type() == std::filesystem::file_type::not_found) {
        errors << "demo33: " << music.string() << ": "
               << notFoundMessage("module", files.candidates(demo33::kModuleName)) << '\n';
        return platform::Midas::kFailureExitCode;
    }
    try {
        std::string warning;
        module = platform::loadCheckedModule(music, demo33::kFinalPosition, &warning);
        if (!warning.empty()) errors << "demo33: " << warning << '\n';
    } catch (const platform::MusicError& e) {
        errors << "demo33: " << e.what() << '\n';
        return platform::Midas::kFailureExitCode;
    }
    return 0;
}

int openTrace(platform::Machine& machine, platform::TraceWriter& trace, const Options& options, std::ostream& errors) {
    // Without --trace there is nothing to open, and 0 is returned.
    if (!options.tracePath) return 0;
    if (!trace.open(pathFromUtf8(*options.tracePath))) {
        errors << "demo33: cannot write the trace " << *options.tracePath << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    // The trace's start names which clock drives this run.
    machine.startTrace(trace, options.fps, deterministicClock(options) ? "deterministic clock" : "real-time clock",
                       demo33::kArchiveName, demo33::kModuleName);
    return 0;
}

bool closeTrace(platform::TraceWriter& trace, const Options& options, std::ostream& errors) {
    // A trace that was never opened counts as written.
    if (!trace.isOpen()) return true;
    trace.close();  // a failed write, or the last one failing as the file closes
    const bool ok = trace.good();
    if (!ok)
        errors << "demo33: writing the trace " << options.tracePath.value_or("") << " failed: " << trace.error()
               << '\n';
    return ok;
}

platform::MusicLoader deterministicLoader(const std::vector<std::uint8_t>& module, int fps, platform::AudioSink sink) {
    // The loader keeps a reference to `module`, which must outlive it and every backend it makes.
    // Each call makes a fresh DeterministicMusic with its own copy of the sink.
    return [&module, fps, sink = std::move(sink)](const std::filesystem::path&, bool) {
        auto music = std::make_unique<platform::DeterministicMusic>(module, fps, demo33::kSampleRate);
        music->audioSink = sink;
        return std::unique_ptr<platform::MusicBackend>(std::move(music));
    };
}

platform::MusicLoader realTimeLoader(const std::vector<std::uint8_t>& module, OpenAudioOutput open,
                                     std::ostream& errors) {
    // Both `module` and `errors` are held by reference, so both must outlive the loader.
    return [&module, open = std::move(open), &errors](const std::filesystem::path&,
                                                      bool silent) -> std::unique_ptr<platform::MusicBackend> {
        // A silent load, or a device that does not open, plays the module on WallClockMusic. A
        // failed open prints its reason on that load.
        if (!silent) {
            std::string whyNot;
            if (auto output = open(whyNot)) {
                auto music = std::make_unique<platform::StreamedMusic>(module, std::move(output), demo33::kSampleRate);
                music->onDeviceLost = [&errors] {
                    errors << "demo33: the audio device is gone; the music goes on on the silent device\n";
                };
                return music;
            }
            errors << "demo33: " << whyNot << "; the music plays on the silent device\n";
        }
        return std::make_unique<platform::WallClockMusic>(module, demo33::kSampleRate);
    };
}

// True at most once per kMinInterval. last_ moves only when true, so the calls in between do not
// push the next true back.
bool PresentGate::due(std::chrono::steady_clock::time_point now) {
    if (now - last_ < kMinInterval) return false;
    last_ = now;
    return true;
}

// ---------------------------------------------------------------------------------------------

// Wraps the front end's backend: before every report the session looks at the scene (a skip ends
// exactly at a scene's first refresh), and it steers the backend through the backend's steering
// (fast-forward, pause, lag) when it has one.
class Session::Backend : public platform::MusicBackend {
public:
    // A backend made while a skip or a pause is on, as after a restart, starts out fast-forwarding
    // or paused. Its steering becomes the session's.
    Backend(Session& session, std::unique_ptr<platform::MusicBackend> inner)
        : session_(session), inner_(std::move(inner)), steered_(inner_->steered()) {
        if (steered_) {
            if (session_.skipping_) steered_->fastForward(session_.stepFps());
            if (session_.paused_) steered_->pause(true);
        }
        session_.steered_ = steered_;
    }
    ~Backend() override {
        // The session's pointer is cleared only if no newer backend has replaced it.
        if (session_.steered_ == steered_) session_.steered_ = nullptr;
    }
    void play() override { inner_->play(); }
    void position(platform::mpInformation& info) override {
        // The session looks at the machine before the backend fills the report, so a skip can end
        // at the refresh that reaches its target.
        session_.beforeReport();
        inner_->position(info);
        if (steered_) {
            // The lag in frames is divided by the sample rate and multiplied by 1000, giving
            // milliseconds.
            session_.lagMs_ = static_cast<double>(steered_->lagFrames()) * 1000.0 / demo33::kSampleRate;
            session_.underruns_ = steered_->underruns();
        }
    }
    void stop() override { inner_->stop(); }
    platform::SteeredMusic* steered() override { return steered_; }

private:
    Session& session_;
    std::unique_ptr<platform::MusicBackend> inner_;
    platform::SteeredMusic* steered_;
};

// Without a console stream, the show's console output goes to captured_, which consoleText
// returns.
Session::Session(const Options& options, std::ostream* console, std::ostream& errors,
                 const std::filesystem::path& bundledDir)
    : options_(options),
      console_(console ? console : &captured_),
      errors_(errors),
      machine_(std::make_unique<platform::Machine>(platform::MachineConfig{options.emsPages, console_, &errors})) {
    configureFiles(machine_->files, options_, bundledDir);
    // The machine's one refresh callback: the stages, in their order.
    machine_->onRefresh = [this](platform::Machine& m, const platform::mpInformation& info) { stages_.run(m, info); };
    // Trace checking and skipping are this session's own refresh stages; their handles are kept.
    traceCheck_ = stages_.add(Stage::TraceCheck, [this](Refresh& r) { checkTrace(r); });
    skip_ = stages_.add(Stage::Skip, [this](Refresh& r) { skipOrResume(r); });
}

Session::~Session() = default;

int Session::prepare() {
    // The order matters. checkFiles fills module_, which the end's refresh and checkStart read,
    // and checkStart also needs lastRefresh_. The snapshot key needs the module and the step rate.
    // The trace opens last, so a refused start leaves no trace file.
    if (const int code = checkFiles(machine_->files, module_, errors_); code != 0) return code;
    // The show ends at the first refresh that reports its final position.
    if (const auto end = platform::rowStartFrame(module_, demo33::kFinalPosition, 0, demo33::kSampleRate))
        lastRefresh_ = refreshReaching(*end);
    if (const int code = checkStart(); code != 0) return code;
    if (snapshotsOn_) {
        // Without a key, no snapshot is taken, loaded or written.
        key_ = snapshotKey(machine_->files.resolve(demo33::kArchiveName), module_, stepFps());
        if (key_) snapshots_ = SnapshotSet(*key_);
        if (key_ && !cacheDir_.empty()) {
            std::string why;  // a cache that does not read is written anew, without a word
            SnapshotSet cached;
            // The cached set replaces the empty one only when it reads against this key.
            if (readSnapshotFile(cacheDir_ / key_->fileName(), *key_, cached, why)) snapshots_ = std::move(cached);
        }
    }
    return openTrace(*machine_, trace_, options_, errors_);
}

int Session::checkStart() {
    const auto refuse = [&](const std::string& why) {
        errors_ << "demo33: --start " << options_.startText << ": " << why << '\n';
        return 2;
    };
    const double length = showLength();
    // A start time past the end is refused only when that end is known.
    if (options_.startSeconds && lastRefresh_ && refreshAt(*options_.startSeconds) > *lastRefresh_)
        return refuse("beyond the show's end (" + formatTime(length) + ")");
    if (options_.startOrderRow) {
        const auto [order, row] = *options_.startOrderRow;
        // The final order itself is allowed only at row 0, the show's end.
        if (order > demo33::kFinalPosition || (order == demo33::kFinalPosition && row > 0))
            return refuse("beyond the show's end (order " + std::to_string(demo33::kFinalPosition) + ", row 0)");
        std::string why;
        const auto frame = platform::rowStartFrame(module_, order, row, demo33::kSampleRate, &why);
        if (!frame) return refuse(why);
        startRefresh_ = refreshReaching(*frame);
    }
    // When both a time and an order/row are given, the time decides, as it is set last.
    if (options_.startSeconds) startRefresh_ = refreshAt(*options_.startSeconds);
    return 0;
}

void Session::useSnapshotCache(std::filesystem::path dir, bool write) {
    cacheDir_ = std::move(dir);
    // Writing the cache needs a directory.
    writeCache_ = write && !cacheDir_.empty();
}

bool Session::addSnapshots(const std::vector<std::uint8_t>& bytes, std::string& why) {
    // The key exists only after prepare has run with snapshots on.
    if (!key_) {
        why = "snapshots are not used in this run";
        return false;
    }
    SnapshotSet set;
    if (!set.parse(bytes, *key_, why)) return false;
    // Each scene snapshot found is offered to keep, and the scene starts and the end found
    // overwrite the current ones. Entries that `bytes` lacks leave ours as they are.
    for (std::size_t n = 0; n < SnapshotSet::kScenes; ++n) {
        if (auto s = set.at(n)) snapshots_.keep(std::move(s));
        if (set.sceneStarts[n]) snapshots_.sceneStarts[n] = set.sceneStarts[n];
    }
    if (set.lastRefresh) snapshots_.lastRefresh = set.lastRefresh;
    return true;
}

bool Session::writeSnapshots(const std::filesystem::path& file, std::string& why) const {
    return writeSnapshotFile(file, snapshots_, why);
}

void Session::writeCache() {
    // Only new results are written. `changed` clears only on success, so a failed write is tried
    // again at the next call.
    if (!writeCache_ || !key_ || !snapshots_.changed) return;
    std::string why;  // a cache that cannot be written is no reason to fail the run
    const auto file = cacheDir_ / key_->fileName();
    if (writeSnapshotFile(file, snapshots_, why)) {
        snapshots_.changed = false;
        trimCache(cacheDir_, kCacheBytes, file);
    }
}

platform::MusicLoader Session::deterministicLoader(platform::AudioSink sink) const {
    return app::deterministicLoader(module_, options_.fps, std::move(sink));
}

RunResult Session::run(platform::MusicLoader loader) {
    // Every backend Midas loads is wrapped, so each position report reaches beforeReport.
    machine_->midas.loader = [this, loader = std::move(loader)](const std::filesystem::path& file, bool silent) {
        return std::unique_ptr<platform::MusicBackend>(std::make_unique<Backend>(*this, loader(file, silent)));
    };
    traceFailed_ = false;
    // A --start scene or refresh is set up before the show begins. Since started_ is still false,
    // jump only sets restoreFrom_ and starts a skip.
    if (options_.startScene)
        jump(Target{*options_.startScene, std::nullopt}, true);
    else if (startRefresh_)
        jump(Target{-1, *startRefresh_}, true);
    resumed_ = true;
    // However the run ends: the trace and the console back where a skip took them, and the trace
    // closed. Returns whether the trace was written.
    const auto finish = [&] {
        // Runs both at a normal end and on an exception, before the rethrow.
        if (heldTrace_) machine_->trace = std::exchange(heldTrace_, nullptr);
        machine_->console.setStream(*console_);
        skipping_ = false;
        writeCache();
        return closeTrace(trace_, options_, errors_);
    };
    RunResult result;
    try {
        // Each pass runs a new Show. restoreFrom_ is taken by exchange, so a pass with no snapshot
        // to restore starts from the show's beginning.
        for (;;) {
            {
                auto show = std::make_unique<demo33::Show>(*machine_);
                // A snapshot is taken just before each scene begins.
                show->beforeScene = [this](demo33::Show& s, std::size_t scene) { takeSnapshot(s, scene); };
                // From here on, a jump restarts the show instead of setting up the first start.
                started_ = true;
                if (auto from = std::exchange(restoreFrom_, nullptr))
                    result.showCode =
                        show->run(options_.showArgs, from->scene, [this, from](demo33::Show& s) { restore(s, *from); });
                else
                    result.showCode = show->run(options_.showArgs);
            }
            // The loop goes on only when a jump asked for a restart and the show left with 0.
            if (!rewinding_ || result.showCode != 0) break;
            // Back to a scene: the show starts again, from a snapshot or from the beginning, and
            // fast-forwards there.
            rewinding_ = false;
            machine_->quitRequested = false;
            // The machine goes back to a run's beginning, so the restarted show's refresh count,
            // scene name and console start fresh.
            machine_->refreshCount = 0;
            machine_->scene.clear();
            machine_->console.setState({}, true);
            scene_.clear();
        }
    } catch (...) {  // a front end's failure (a recording that cannot go on): the trace is still closed
        finish();
        throw;
    }
    // The show's length is learned only from a run that played to its end without a quit, on the
    // exact clock.
    if (result.showCode == 0 && !machine_->quitRequested.load() && machine_->refreshCount > 0 && exactClock())
        snapshots_.lastRefresh = machine_->refreshCount - 1;
    result.traceWritten = finish();
    // A quit caused by a failed trace is not reported as a quit asked for.
    result.quitRequested = machine_->quitRequested.load() && !traceFailed_;
    return result;
}

// A write that failed at the last refresh ends the show now, not after the whole show.
void Session::checkTrace(Refresh& refresh) {
    // The flag makes this happen once, so the same failure does not ask for a quit at every
    // refresh.
    if (trace_.isOpen() && !trace_.good() && !traceFailed_) {
        traceFailed_ = true;
        refresh.machine.quitRequested = true;
    }
}

void Session::skipOrResume(Refresh& refresh) {
    // During a skip, every refresh is marked ended. Otherwise the one refresh after a start, an
    // arrival or an unpause carries `resumed`, and the exchange clears it.
    if (skipping_)
        refresh.ended = true;
    else
        refresh.resumed = std::exchange(resumed_, false);
}

bool Session::exactClock() const { return deterministicClock(options_); }

// Called by the wrapped backend before each position report, with refreshCount still that of the
// refresh being reported.
void Session::beforeReport() {
    // --frames N: the show leaves by its abort path at the Nth refresh, as on Esc.
    if (options_.frames && !skipping_ && machine_->refreshCount + 1 >= *options_.frames) machine_->quitRequested = true;
    // A new scene name restarts the scene clock that sceneStart reads. Starts seen on the exact
    // clock overwrite the stored one; others only fill a gap.
    if (machine_->scene != scene_) {
        scene_ = machine_->scene;
        sceneStarted_ = machine_->refreshCount;
        const int index = sceneIndex(scene_);
        if (index >= 0 && (exactClock() || !snapshots_.sceneStarts[index]))
            snapshots_.sceneStarts[index] = machine_->refreshCount;
    }
    // A refresh target ends the skip at or past that refresh. A scene target ends it at that scene
    // or any later one; an unknown name gives -1 and does not end it.
    if (skipping_ && (targetRefresh_ ? machine_->refreshCount >= *targetRefresh_ : sceneIndex(scene_) >= target_))
        arrive();
}

void Session::takeSnapshot(demo33::Show& show, std::size_t scene) {
    if (!snapshotsOn_ || !key_) return;
    // An existing snapshot stays, unless it is not exact and the exact clock runs.
    if (const auto have = snapshots_.at(scene); have && (have->exact() || !exactClock())) return;
    if (machine_->midas.playing() && !machine_->midas.steered()) return;  // music that cannot be placed
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->scene = scene;
    // The machine state of the last kept snapshot, if any, goes to saveMachine along with the
    // machine.
    snapshot->machine = platform::saveMachine(*machine_, lastTaken_ ? &lastTaken_->machine : nullptr);
    snapshot->show = saveShowState(show);
    // On the exact clock, only exact snapshots are kept. lastTaken_ moves only when keep takes the
    // snapshot.
    if (exactClock() && !snapshot->exact()) return;
    if (snapshots_.keep(snapshot)) lastTaken_ = std::move(snapshot);
}

void Session::restore(demo33::Show& show, const Snapshot& snapshot) {
    // The machine is restored first, then the show, then the console text, then the music. A show
    // state or music that cannot be restored throws, and run's finish still runs.
    platform::loadMachine(*machine_, snapshot.machine);
    if (!loadShowState(show, snapshot.show)) throw std::runtime_error("a snapshot of the show does not read");
    // What the show wrote before this scene, as a run from the beginning writes it.
    machine_->console.setState({}, true);
    // The console is cleared, the saved text is written again and its state is set. Output that
    // follows therefore continues as a run from the beginning would write it.
    machine_->console.write(snapshot.machine.console);
    machine_->console.setState(snapshot.machine.console, snapshot.machine.consoleAtLineStart);
    if (snapshot.machine.musicPlaying && !machine_->midas.playFrom(snapshot.machine.music, snapshot.machine.info))
        throw std::runtime_error("the music cannot play on from a snapshot");
    // scene_ matches the restored scene, so the next beforeReport does not count it as a scene
    // starting.
    scene_ = machine_->scene;
}

void Session::skipTo(Target target) {
    target_ = target.scene;
    targetRefresh_ = target.refresh;
    skipping_ = true;
    // The trace is held aside for the skip, so skipped refreshes are not traced; arrive or finish
    // puts it back.
    if (machine_->trace) heldTrace_ = std::exchange(machine_->trace, nullptr);
    if (steered_) steered_->fastForward(stepFps());
}

// Where the show starts again for `target`: the latest snapshot at or before it, or none.
std::shared_ptr<const Snapshot> Session::startFor(const Target& target) const {
    if (!snapshotsOn_) return nullptr;
    // For a refresh target, the latest snapshot at or before that refresh. For a scene, the
    // nearest scene at or below the target with a snapshot this clock accepts.
    if (target.refresh) return snapshots_.latestUpTo(*target.refresh, exactClock());
    for (int scene = target.scene; scene >= 0; --scene)
        if (auto s = snapshots_.at(static_cast<std::size_t>(scene)); s && (s->exact() || !exactClock())) return s;
    return nullptr;
}

void Session::jump(Target target, bool backwards) {
    // A scene whose start is known is that refresh.
    if (target.scene >= 0 && snapshots_.sceneStarts[target.scene] && exactClock())
        target.refresh = snapshots_.sceneStarts[target.scene];
    auto from = startFor(target);
    if (!started_) {  // --start: the show has not begun
        restoreFrom_ = std::move(from);
        skipTo(target);
        return;
    }
    const std::uint64_t now = machine_->refreshCount;
    // Going forward with no restart under way, the show skips on from here unless a snapshot lies
    // past now. At refresh 500, a snapshot at 300 means skipping on, and one at 800 means
    // restarting from it.
    if (!backwards && !rewinding_ && (!from || from->refresh() <= now)) {
        skipTo(target);  // on from here: nearer than any snapshot
        return;
    }
    restoreFrom_ = std::move(from);
    // A jump during a restart only moves the target, since the quit has already been asked for.
    const bool already = rewinding_;
    rewinding_ = true;
    skipTo(target);
    if (already) return;
    machine_->console.setStream(discarded_);  // the abort path's closing line and the new start's dots
    machine_->quitRequested = true;           // the show leaves by its abort path at this refresh
}

void Session::arrive() {
    // Undoes skipTo: the trace and console come back, and the music returns to normal speed.
    skipping_ = false;
    targetRefresh_.reset();
    if (heldTrace_) machine_->trace = std::exchange(heldTrace_, nullptr);
    machine_->console.setStream(*console_);
    if (steered_) steered_->fastForward(0);
    resumed_ = true;
}

void Session::nextScene() {
    // While skipping to a scene, the next one counts from the target, so repeated presses go one
    // scene further each.
    const int current = skipping_ && !targetRefresh_ ? target_ : sceneIndex(machine_->scene);
    // After the last scene there is nothing to skip to.
    if (current + 1 < static_cast<int>(kScenes.size())) jump(Target{current + 1, std::nullopt}, false);
}

void Session::sceneStart() {
    int scene = skipping_ && !targetRefresh_ ? target_ : sceneIndex(machine_->scene);
    // An unknown scene (-1), or a restart already under way, ignores the request.
    if (scene < 0 || rewinding_) return;
    const double played = static_cast<double>(machine_->refreshCount - sceneStarted_) / stepFps();
    // Within kBackTwice seconds of a scene's start, the press goes to the scene before instead;
    // scene 0 stays at 0.
    if (!skipping_ && played < kBackTwice && scene > 0) --scene;
    jump(Target{scene, std::nullopt}, true);
}

void Session::seek(double seconds) {
    // Clamped to 0 and, when it is known, to the show's last refresh.
    std::uint64_t k = refreshAt(std::max(seconds, 0.0));
    if (lastRefresh_) k = std::min(k, *lastRefresh_);
    const std::uint64_t now = machine_->refreshCount;
    // The same refresh with no skip is left alone. An earlier refresh, or any seek during a
    // restart, is a backward jump.
    if (k == now && !skipping_) return;
    jump(Target{-1, k}, k < now || rewinding_);
}

// The music frames played before refresh k, in seconds.
double Session::timeOf(std::uint64_t k) const {
    return static_cast<double>(platform::DeterministicMusic::framesBefore(k, stepFps(), demo33::kSampleRate)) /
           demo33::kSampleRate;
}

// The smallest k whose framesBefore(k) is at least `frame`, found by stepping up from a floor
// estimate.
std::uint64_t Session::firstRefreshFrom(std::uint64_t frame) const {
    const auto rate = static_cast<std::uint64_t>(demo33::kSampleRate);
    const auto fps = static_cast<std::uint64_t>(stepFps());
    std::uint64_t k = frame * fps / rate;  // at or below the answer
    while (platform::DeterministicMusic::framesBefore(k, stepFps(), demo33::kSampleRate) < frame) ++k;
    return k;
}

std::uint64_t Session::refreshReaching(std::uint64_t frame) const {
    // Refresh k reports the music after framesBefore(k + 1) frames: the row has begun once that
    // passes the row's first frame.
    return firstRefreshFrom(frame + 1) - 1;
}

std::uint64_t Session::refreshAt(double seconds) const {
    // The frame of that moment (a time written in decimals lands within a millionth of a frame).
    const double exact = std::max(seconds, 0.0) * demo33::kSampleRate;
    // The slack keeps a decimal time whose product with the rate lands a hair above a whole frame
    // from being pushed to the next frame.
    return firstRefreshFrom(static_cast<std::uint64_t>(std::ceil(exact - 1e-6)));
}

double Session::timeNow() const { return timeOf(machine_->refreshCount); }

double Session::showLength() const {
    // Taken from the module's final row, else from a run that reached the end, else 0.
    if (lastRefresh_) return timeOf(*lastRefresh_);
    if (snapshots_.lastRefresh) return timeOf(*snapshots_.lastRefresh);
    return 0;
}

std::vector<Session::SceneMark> Session::timeline() const {
    std::vector<SceneMark> marks;
    for (std::size_t n = 0; n < kScenes.size(); ++n) {
        const auto& start = snapshots_.sceneStarts[n];
        // A scene not yet seen gets time 0 and is marked unknown.
        marks.push_back({kScenes[n], start ? timeOf(*start) : 0.0, start.has_value()});
    }
    return marks;
}

void Session::togglePause() {
    paused_ = !paused_;
    if (steered_) steered_->pause(paused_);
    // Unpausing marks the next refresh resumed.
    if (!paused_) resumed_ = true;
}

int Session::sceneIndexNow() const { return sceneIndex(machine_->scene); }

double Session::musicLagMs() const { return lagMs_; }

std::uint64_t Session::audioUnderruns() const { return underruns_; }

std::string Session::consoleText() const {
    // Only the captured text is returned, so it is empty when a console stream was given;
    // non-empty text always ends with a newline.
    std::string text = captured_.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

}  // namespace app
