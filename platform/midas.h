#pragma once
// The sound kit as the show calls it: defaults, device choice, init, load, play, stop, free,
// close, and the module player whose GetInformation reports where the music is.
//
// What actually plays a module is a MusicBackend, made by the `loader` that whoever builds the
// machine sets: a real audio device, the silent device that follows the wall clock, a
// deterministic clock for recording and tests (platform/openmpt_music.h), or a scripted list of
// positions for scene tests (platform/scripted_music.h). A loader that cannot load or play the
// module throws; the kit then ends the process as its own failures do: text mode, one line
// naming the file and the reason, exit code 1 (never 0: a refused module is not a success).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class Machine;
class SteeredMusic;

// The player's information record; the show reads `pos` and `row`.
struct mpInformation {
    std::uint16_t numChannels = 0;
    std::uint16_t setFrame = 0;
    std::uint16_t speed = 0;
    std::uint16_t BPM = 0;
    std::uint16_t pos = 0;
    std::uint16_t pattern = 0;
    std::uint16_t row = 0;
    std::uint16_t loopCnt = 0;
    void* chans = nullptr;
};

// Where a playing module is, exactly enough to play on from there: its order position and row,
// and the frames rendered since the song began. `refreshes` counts the deterministic clock's
// steps taken to get there; `exact` says the place lies on that clock's grid (frames is then
// DeterministicMusic::framesBefore(refreshes, ...)), which a real-time place does not.
struct MusicPlace {
    static constexpr std::uint64_t kRowStart = ~std::uint64_t{0};  // frames: wherever the row starts
    std::uint16_t order = 0;
    std::uint16_t row = 0;
    std::uint64_t frames = 0;
    std::uint64_t refreshes = 0;
    bool exact = false;
};

// The module player record. The show calls only GetInformation.
struct ModulePlayer {
    std::function<int(mpInformation** info)> GetInformation;
};

// Names the kit's S3M player in midasLoadModule.
struct ModulePlayerKind {};
inline constexpr ModulePlayerKind mpS3M{};

// A module loaded by the kit (opaque to the show).
struct mpModule {
    std::filesystem::path file;
};

// Raised by a backend that cannot load or play a module; the kit turns it into its failure exit.
struct MusicError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One loaded module and the device it plays on.
class MusicBackend {
public:
    virtual ~MusicBackend() = default;
    virtual void play() = 0;                         // start at order position 0, row 0
    virtual void position(mpInformation& info) = 0;  // fill pos, row, ... for this refresh
    virtual void stop() = 0;
    // The backend as the host steers it (fast-forward, pause, lag: platform/openmpt_music.h), or
    // null when it cannot be steered (a scripted list of positions, say). A backend that wraps
    // another passes the inner one's on.
    virtual SteeredMusic* steered() { return nullptr; }
};

// Makes the backend for a module file; `silent` is the kit's no-sound device.
using MusicLoader = std::function<std::unique_ptr<MusicBackend>(const std::filesystem::path& file, bool silent)>;

class Midas {
public:
    static constexpr int kNoSoundDevice = 4;
    static constexpr int kFailureExitCode = 1;

    explicit Midas(Machine& m);

    std::int16_t midasSDNumber = -1;  // -1: detect the card; 4: the no-sound device
    ModulePlayer* midasMP = nullptr;  // valid from midasPlayModule to midasStopModule

    void midasSetDefaults();
    void midasInit();
    mpModule* midasLoadModule(const char* fileName, ModulePlayerKind player, void* sampleInfoCallback);
    void midasPlayModule(mpModule* module, int numEffectChns);
    void midasStopModule(mpModule* module);
    void midasFreeModule(mpModule* module);
    void midasClose();

    // A show started again from a snapshot: the loaded module plays on from `place` (instead of
    // midasPlayModule), the last report having been `info`. False when its backend cannot.
    bool playFrom(const MusicPlace& place, const mpInformation& info);
    // The backend's steering, when it has one (null before a module is loaded).
    SteeredMusic* steered() { return backend_ ? backend_->steered() : nullptr; }
    mpInformation& information() { return info_; }

    MusicLoader loader;  // must be set before midasLoadModule; called with the silent-device choice
    bool playing() const { return playing_; }

private:
    [[noreturn]] void fail(const std::string& message);

    Machine& machine_;
    ModulePlayer player_;
    mpInformation info_;
    std::unique_ptr<mpModule> module_;
    std::unique_ptr<MusicBackend> backend_;
    bool initialised_ = false;
    bool playing_ = false;
};

}  // namespace platform
