#pragma once
// The sound kit's module player on libopenmpt, and the clocks that say where the music is.
//
// Three backends play a checked module:
// - DeterministicMusic: refresh k first advances the player by exactly
//   floor((k + 1) * rate / fps) - floor(k * rate / fps) samples, then reports. Used for
//   recording, timing and tests: the same inputs always give the same positions and audio.
// - WallClockMusic: the silent device. It advances with a clock and renders to nowhere.
// - StreamedMusic: a real audio device (an AudioOutput) pulls samples on its own thread; the
//   refresh reports the position that is being heard now, allowing for the output latency.
//
// libopenmpt is not thread-safe, so each backend keeps its module on one side only: the
// streamed backend renders only on the audio side and publishes, per rendered piece, the
// sample count and the position; the refresh picks the snapshot the listener is hearing.
//
// The sample rate and the order position a module must reach are the show's facts, not the
// machine's: every backend and the module check take them as arguments, so that the value is
// written in one place above this layer. A backend keeps its rate for its whole life.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_output.h"
#include "platform/midas.h"

namespace openmpt {
class module;
}

namespace platform {

// Receives rendered audio: `frames` frames of 16-bit interleaved stereo (left, right) at the
// backend's sample rate.
using AudioSink = std::function<void(const std::int16_t* interleavedStereo, std::size_t frames)>;

// Larger files are not read: Scream Tracker 3 modules are far smaller.
inline constexpr std::uintmax_t kLargestModule = 64u << 20;
// The check plays the song at this rate, and gives up after kLongestSong frames of music.
inline constexpr std::int32_t kCheckRate = 8000;
inline constexpr std::uint64_t kLongestSong = std::uint64_t{kCheckRate} * 60 * 30;

// Reads `file` and checks it with checkModule. Throws MusicError naming the file and the reason
// (missing, a directory or not a plain file, unreadable, too large, or what checkModule refuses).
// What checkModule warns of goes to `warning` when given.
std::vector<std::uint8_t> loadCheckedModule(const std::filesystem::path& file, std::uint16_t finalPosition,
                                            std::string* warning = nullptr);

// Checks, by playing it through quickly without sound, that the module in `bytes` is a Scream
// Tracker 3 module whose playback reaches order position `finalPosition` within kLongestSong.
// Throws MusicError starting with `name` and giving the reason (empty, not a module, order list
// too short, end markers or jumps that never get there, too slow to get there, cut short so that
// no instrument has any sample data left). A module cut short that still sounds plays: the
// result is then one line starting with `name` that says what will be silent (see
// s3m_extent.h); otherwise it is empty.
std::string checkModule(const std::vector<std::uint8_t>& bytes, const std::string& name, std::uint16_t finalPosition);

// Where order position `order`, row `row` begins when the module plays from its start at
// `sampleRate` Hz: the number of frames rendered before the row's first tick. Nothing when the
// order list has no such position, its pattern no such row, or playback never gets there; `why`
// then says which (e.g. "order 18 has rows 0 to 63").
std::optional<std::uint64_t> rowStartFrame(const std::vector<std::uint8_t>& module, int order, int row,
                                           std::int32_t sampleRate, std::string* why = nullptr);

// One playing module, rendered at `sampleRate` Hz. Not thread-safe: one thread at a time.
class ModuleRenderer {
public:
    ModuleRenderer(const std::vector<std::uint8_t>& module, std::int32_t sampleRate);
    ~ModuleRenderer();
    ModuleRenderer(const ModuleRenderer&) = delete;
    ModuleRenderer& operator=(const ModuleRenderer&) = delete;

    void restart();  // order position 0, row 0
    // Plays on from `frames` frames after the song's start, where the music is at `order`, `row`:
    // the player seeks to the row (the notes sounding there set going in their samples, as if
    // played from the start) and renders the frames between the row's start and that place. The
    // positions then reported are exactly those of a run played from the start; the first
    // milliseconds of audio may differ by a few steps of the least bit. False (nothing changed
    // that matters: the renderer is back at the start) when the place is not inside that row.
    bool seek(std::uint16_t order, std::uint16_t row, std::uint64_t frames);
    // Frames rendered since the song's start (the last restart or seek counts from the start).
    std::uint64_t frames() const { return frames_; }
    // Renders `frames` stereo frames into `out` (2 * frames values).
    void render(std::int16_t* out, std::size_t frames);
    // Advances by `frames` frames, handing the rendered audio to `sink` when there is one.
    void advance(std::uint64_t frames, const AudioSink& sink);
    void fill(mpInformation& info) const;  // numChannels, speed, BPM, pos, pattern, row
    std::int32_t sampleRate() const { return sampleRate_; }

    // Rough mixing, for audio nobody hears: the samples are read out without interpolation,
    // which takes about a third of the time. The player's timing (ticks, rows, order positions)
    // and the channels' places in their samples are the same either way; only the mixed values
    // differ. The player picks each channel's resampling at the start of a tick, so after
    // rough(false) the rest of the tick under way is still mixed roughly.
    void rough(bool on);

private:
    std::int32_t sampleRate_;
    std::ostream quiet_;  // libopenmpt's log, discarded
    std::unique_ptr<openmpt::module> mod_;
    std::vector<std::int16_t> scratch_;
    std::int32_t filterLength_;  // the player's own interpolation, for the audio that is heard
    bool rough_ = false;
    std::uint64_t frames_ = 0;
};

// A backend the host can steer while the show runs (the show itself never does):
// - fastForward(fps): from the next report on, each report advances the module by exactly one
//   step of the deterministic clock at `fps` and the audio goes nowhere (mixed roughly: see
//   ModuleRenderer::rough); fastForward(0) goes back to the backend's own clock, the music going
//   on from exactly where the steps left it. Starting at a scene and skipping to one run the show
//   this way, unpaced and silent.
// - pause(true) holds the music where it is (the show's refresh is held meanwhile); pause(false)
//   plays on from there.
//
// Every clock below is one; MusicBackend::steered() is how the host reaches it.
class SteeredMusic : public MusicBackend {
public:
    SteeredMusic* steered() final { return this; }
    virtual void fastForward(int fps) = 0;
    virtual void pause(bool on) = 0;
    // How far the position of the last report was behind the audio being played, in frames.
    virtual std::uint64_t lagFrames() const { return 0; }
    // Times the audio output ran dry so far.
    virtual std::uint64_t underruns() const { return 0; }
    // Where the music is now (between two refreshes), to play on from there later; and playing on
    // from such a place instead of play(). A backend that cannot says false (the caller then
    // starts from the beginning).
    virtual MusicPlace place() const = 0;
    virtual bool playFrom(const MusicPlace& place) = 0;
};

class DeterministicMusic : public SteeredMusic {
public:
    DeterministicMusic(const std::vector<std::uint8_t>& module, int fps, std::int32_t sampleRate);

    // Every rendered sample, in order, as it is rendered: 16-bit interleaved stereo at the rate.
    // A recorder sets it before the show starts; empty means the audio is dropped.
    AudioSink audioSink;

    void play() override;
    void position(mpInformation& info) override;
    void stop() override {}
    // The deterministic clock already steps: fast-forward only keeps the audio from the sink
    // (and mixes it roughly, since nobody hears it).
    void fastForward(int fps) override;
    void pause(bool) override {}
    MusicPlace place() const override;
    // Only an exact place at this clock's fps.
    bool playFrom(const MusicPlace& place) override;

    // floor(k * sampleRate / fps): frames rendered before refresh k.
    static std::uint64_t framesBefore(std::uint64_t k, int fps, std::int32_t sampleRate);
    std::uint64_t refreshes() const { return k_; }
    std::uint64_t renderedFrames() const { return framesBefore(k_, fps_, renderer_.sampleRate()); }

private:
    ModuleRenderer renderer_;
    int fps_;
    std::uint64_t k_ = 0;
    bool muted_ = false;
};

// The steps of fast-forward for the real-time backends: one refresh of the deterministic clock.
class Stepper {
public:
    // Frames of the next step at `fps`, for music rendered at `sampleRate`.
    std::uint64_t next(int fps, std::int32_t sampleRate);
    void reset(std::uint64_t k = 0) { k_ = k; }
    std::uint64_t steps() const { return k_; }

private:
    std::uint64_t k_ = 0;
};

// Monotonic time since some fixed point.
using Clock = std::function<std::chrono::nanoseconds()>;
Clock steadyClock();

class WallClockMusic : public SteeredMusic {
public:
    WallClockMusic(const std::vector<std::uint8_t>& module, std::int32_t sampleRate, Clock clock = steadyClock());

    void play() override;
    void position(mpInformation& info) override;
    void stop() override {}
    void fastForward(int fps) override;
    void pause(bool on) override;
    MusicPlace place() const override;
    bool playFrom(const MusicPlace& place) override;

private:
    void followFromNow();  // the clock counts from now, from where the module is

    ModuleRenderer renderer_;
    Clock clock_;
    std::chrono::nanoseconds start_{};
    std::uint64_t rendered_ = 0;
    int fastForward_ = 0;
    bool onGrid_ = false;  // fast-forwarding in the deterministic clock's steps since the start or an exact place
    Stepper stepper_;
};

class StreamedMusic : public SteeredMusic {
public:
    // Frames rendered per published snapshot (about 5.8 ms, well inside one frame of the show).
    static constexpr std::size_t kPiece = 256;

    // `output` pulls at `sampleRate` Hz.
    StreamedMusic(const std::vector<std::uint8_t>& module, std::unique_ptr<AudioOutput> output, std::int32_t sampleRate,
                  Clock clock = steadyClock());
    ~StreamedMusic() override;

    // Called once, on the refresh's thread, when the device is lost; from then on the music goes
    // on as on the silent device, following the clock from where the device stopped.
    std::function<void()> onDeviceLost;

    void play() override;
    void position(mpInformation& info) override;
    void stop() override;
    // Fast-forward and pause stop the device; the music then goes on from what was rendered
    // (what was still on its way out is not heard).
    void fastForward(int fps) override;
    void pause(bool on) override;
    std::uint64_t lagFrames() const override { return lag_; }
    std::uint64_t underruns() const override { return output_->underruns(); }
    // While playing, the place of the last report (the start of the row being heard).
    MusicPlace place() const override;
    bool playFrom(const MusicPlace& place) override;

    // The audio side: renders `frames` frames in pieces, publishing each piece's first frame
    // and the position it starts at.
    void render(std::int16_t* out, std::size_t frames);

private:
    struct Snapshot {
        std::uint64_t firstFrame = 0;
        mpInformation info;
    };
    static constexpr std::size_t kSnapshots = 1024;  // about 6 s of audio

    void followClock();  // the device is lost: render up to where the clock says, on this thread
    void hold();         // the device stops pulling; the module is this thread's
    void playOn();       // the device (or the clock, once it is lost) plays on from the module's place

    ModuleRenderer renderer_;
    std::unique_ptr<AudioOutput> output_;
    Clock clock_;
    std::uint64_t rendered_ = 0;  // audio side only (the refresh's side once the device is lost)
    bool running_ = false;
    bool pulling_ = false;  // the device has been started and not stopped since
    bool lost_ = false;
    std::chrono::nanoseconds lostAt_{};
    std::uint64_t renderedAtLoss_ = 0;
    std::vector<std::int16_t> scratch_;
    int fastForward_ = 0;
    bool paused_ = false;
    bool onGrid_ = false;
    Stepper stepper_;
    std::uint64_t lag_ = 0;
    mpInformation reported_;  // the last report

    std::mutex mutex_;  // guards the snapshot ring
    std::array<Snapshot, kSnapshots> ring_{};
    std::size_t published_ = 0;  // snapshots published so far
};

}  // namespace platform
