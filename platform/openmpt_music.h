#pragma once
// The sound kit's module player on libopenmpt, and the clocks that say where the music is.
//
// Three backends play a checked module:
// - DeterministicMusic: refresh k first advances the player by exactly
//   floor((k + 1) * 44100 / fps) - floor(k * 44100 / fps) samples, then reports. Used for
//   recording, timing and tests: the same inputs always give the same positions and audio.
// - WallClockMusic: the silent device. It advances with a clock and renders to nowhere.
// - StreamedMusic: a real audio device (an AudioOutput) pulls samples on its own thread; the
//   refresh reports the position that is being heard now, allowing for the output latency.
//
// libopenmpt is not thread-safe, so each backend keeps its module on one side only: the
// streamed backend renders only on the audio side and publishes, per rendered piece, the
// sample count and the position; the refresh picks the snapshot the listener is hearing.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "platform/midas.h"

namespace openmpt {
class module;
}

namespace platform {

inline constexpr std::int32_t kSampleRate = 44100;
// The last scene ends at this order position: a module that never gets there cannot drive the show.
inline constexpr std::uint16_t kFinalPosition = 28;

// Receives rendered audio: `frames` frames of 16-bit interleaved stereo (left, right) at 44,100 Hz.
using AudioSink = std::function<void(const std::int16_t* interleavedStereo, std::size_t frames)>;

// Reads `file` and checks, by playing it through quickly without sound, that playback reaches
// order position `finalPosition`. Throws MusicError naming the file and the reason (missing,
// unreadable, not a module, order list too short, end markers or jumps that never get there).
std::vector<std::uint8_t> loadCheckedModule(const std::filesystem::path& file,
                                            std::uint16_t finalPosition = kFinalPosition);

// One playing module. Not thread-safe: one thread at a time.
class ModuleRenderer {
public:
    explicit ModuleRenderer(const std::vector<std::uint8_t>& module);
    ~ModuleRenderer();
    ModuleRenderer(const ModuleRenderer&) = delete;
    ModuleRenderer& operator=(const ModuleRenderer&) = delete;

    void restart();  // order position 0, row 0
    // Renders `frames` stereo frames into `out` (2 * frames values).
    void render(std::int16_t* out, std::size_t frames);
    // Advances by `frames` frames, handing the rendered audio to `sink` when there is one.
    void advance(std::uint64_t frames, const AudioSink& sink);
    void fill(mpInformation& info) const;  // numChannels, speed, BPM, pos, pattern, row

private:
    std::ostream quiet_;  // libopenmpt's log, discarded
    std::unique_ptr<openmpt::module> mod_;
    std::vector<std::int16_t> scratch_;
};

class DeterministicMusic : public MusicBackend {
public:
    DeterministicMusic(const std::vector<std::uint8_t>& module, int fps);

    // Every rendered sample, in order, as it is rendered: 44,100 Hz, 16-bit interleaved stereo.
    // A recorder sets it before the show starts; empty means the audio is dropped.
    AudioSink audioSink;

    void play() override;
    void position(mpInformation& info) override;
    void stop() override {}

    // floor(k * 44100 / fps): frames rendered before refresh k.
    static std::uint64_t framesBefore(std::uint64_t k, int fps);
    std::uint64_t refreshes() const { return k_; }
    std::uint64_t renderedFrames() const { return framesBefore(k_, fps_); }

private:
    ModuleRenderer renderer_;
    int fps_;
    std::uint64_t k_ = 0;
};

// Monotonic time since some fixed point.
using Clock = std::function<std::chrono::nanoseconds()>;
Clock steadyClock();

class WallClockMusic : public MusicBackend {
public:
    explicit WallClockMusic(const std::vector<std::uint8_t>& module, Clock clock = steadyClock());

    void play() override;
    void position(mpInformation& info) override;
    void stop() override {}

private:
    ModuleRenderer renderer_;
    Clock clock_;
    std::chrono::nanoseconds start_{};
    std::uint64_t rendered_ = 0;
};

// An audio device that pulls samples on its own thread.
class AudioOutput {
public:
    using Source = std::function<void(std::int16_t* interleavedStereo, std::size_t frames)>;
    virtual ~AudioOutput() = default;
    // Starts pulling: `source` is called from the device's thread until stop() returns.
    virtual void start(Source source) = 0;
    // Stops pulling; after return `source` is never called again.
    virtual void stop() = 0;
    // Frames the listener has heard so far: frames pulled minus those still on their way out
    // (the output latency). May be called from any thread.
    virtual std::uint64_t heardFrames() = 0;
};

class StreamedMusic : public MusicBackend {
public:
    // Frames rendered per published snapshot (about 5.8 ms, well inside one frame of the show).
    static constexpr std::size_t kPiece = 256;

    StreamedMusic(const std::vector<std::uint8_t>& module, std::unique_ptr<AudioOutput> output);
    ~StreamedMusic() override;

    void play() override;
    void position(mpInformation& info) override;
    void stop() override;

    // The audio side: renders `frames` frames in pieces, publishing each piece's first frame
    // and the position it starts at.
    void render(std::int16_t* out, std::size_t frames);

private:
    struct Snapshot {
        std::uint64_t firstFrame = 0;
        mpInformation info;
    };
    static constexpr std::size_t kSnapshots = 1024;  // about 6 s of audio

    ModuleRenderer renderer_;
    std::unique_ptr<AudioOutput> output_;
    std::uint64_t rendered_ = 0;  // audio side only
    bool running_ = false;

    std::mutex mutex_;  // guards the snapshot ring
    std::array<Snapshot, kSnapshots> ring_{};
    std::size_t published_ = 0;  // snapshots published so far
};

}  // namespace platform
