#pragma once
// Recording the show: every music refresh becomes one video frame (the picture scaled to the
// output size) and the audio rendered for that refresh goes with it, so picture and sound stay
// together to the sample. Frames and audio go to a sink: a folder of numbered PNG frames with
// music.wav, or ffmpeg through pipes for .mp4 (H.264 + AAC) and .mkv (FFV1 + FLAC).
//
// A sink writes under a temporary name and puts the result in place only in finish(); on any
// failure, discard() removes what was written, so a failed recording leaves nothing behind.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scaler.h"

namespace platform {
class Machine;
struct mpInformation;
}

namespace app {

// A recording that cannot go on; the message names the file and the cause.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kRecordSampleRate = 44100;
inline constexpr int kMinRecordFps = 25;
inline constexpr int kMaxRecordFps = 120;
inline constexpr int kMaxRecordSide = 7680;

enum class RecordFormat { Mp4, Mkv, Frames };

// What --record OUT asks for: .mp4 and .mkv are videos; a path ending in "/", an existing
// folder or a name without one of those extensions is a folder of frames. Other video
// extensions (.avi, .webm, ...) are refused with a RecordError rather than made into folders.
RecordFormat recordFormat(const std::string& out);

// Checks the frame rate and size for the format; throws RecordError saying what is allowed.
void checkRecordSettings(RecordFormat format, int fps, Size size);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One frame: width x height pixels of red, green, blue bytes, line 0 first.
    virtual void video(const std::uint8_t* rgb) = 0;
    // `frames` frames of 16-bit interleaved stereo at 44,100 Hz.
    virtual void audio(const std::int16_t* stereo, std::size_t frames) = 0;
    // Completes the recording and puts it in place. Throws RecordError (after discarding).
    virtual void finish() = 0;
    // Removes everything written so far. Safe to call more than once.
    virtual void discard() = 0;
    // Where the finished recording is.
    virtual std::filesystem::path destination() const = 0;
};

// Little-endian 16-bit stereo WAV at 44,100 Hz, sizes filled in at close().
class WavWriter {
public:
    bool open(const std::filesystem::path& path);
    bool write(const std::int16_t* stereo, std::size_t frames);
    bool close();  // fills in the header sizes
    std::uint64_t frames() const { return frames_; }

private:
    std::ofstream out_;
    std::uint64_t frames_ = 0;
};

// OUT/000000.png, OUT/000001.png, ... and OUT/music.wav. OUT may exist already if it is empty or
// holds only an earlier recording, which is replaced when this one is finished. Frames are
// written to a hidden folder inside OUT first and moved into place by finish().
class PngFolderSink : public FrameSink {
public:
    PngFolderSink(std::filesystem::path out, Size size);
    ~PngFolderSink() override;

    void video(const std::uint8_t* rgb) override;
    void audio(const std::int16_t* stereo, std::size_t frames) override;
    void finish() override;
    void discard() override;
    std::filesystem::path destination() const override { return out_; }

    static std::string frameName(std::uint64_t n);  // "000042.png"

private:
    std::filesystem::path out_, staging_;
    Size size_;
    bool createdOut_ = false;
    bool done_ = false;
    std::uint64_t frames_ = 0;
    WavWriter wav_;
};

// The full path of `program` found on PATH, or empty.
std::filesystem::path findProgram(const std::string& program);

// ffmpeg reading raw RGB frames on one pipe and raw 16-bit stereo on another, writing OUT under
// a temporary name beside it. Throws RecordError when ffmpeg is not installed (naming the folder
// alternative) or cannot be started.
class FfmpegSink : public FrameSink {
public:
    FfmpegSink(std::filesystem::path out, RecordFormat format, int fps, Size size);
    ~FfmpegSink() override;

    void video(const std::uint8_t* rgb) override;
    void audio(const std::int16_t* stereo, std::size_t frames) override;
    void finish() override;
    void discard() override;
    std::filesystem::path destination() const override { return out_; }

private:
    struct Process;
    std::filesystem::path out_, temp_;
    std::size_t frameBytes_;
    std::unique_ptr<Process> process_;
    bool done_ = false;
};

std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size);

// The progress line while recording, redrawn in place about ten times a second:
// "  killi     pos  9/28  frame  3012   412 fps  0:21 left".
class ProgressBar {
public:
    explicit ProgressBar(std::ostream* out) : out_(out) {}
    void update(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames);
    void clear();  // removes the line, before anything else is printed

    // The line for the given state (`elapsed` since the first frame).
    static std::string line(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames,
                            std::chrono::duration<double> elapsed);

private:
    using Clock = std::chrono::steady_clock;
    std::ostream* out_;
    Clock::time_point start_{}, last_{};
    bool started_ = false, shown_ = false;
};

// Joins a machine to a sink: at every refresh the picture is scaled and handed over as one
// frame; audio() (the music backend's audio sink) passes samples through.
class Recorder {
public:
    // `progress` is where the progress line goes, or null for none.
    Recorder(platform::Machine& machine, FrameSink& sink, Size size, std::ostream* progress);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void audio(const std::int16_t* stereo, std::size_t frames);
    std::uint64_t frames() const { return frames_; }
    std::uint64_t audioFrames() const { return audioFrames_; }
    void clearProgress() { progress_.clear(); }

private:
    void frame(platform::Machine& machine, const platform::mpInformation& info);

    platform::Machine& machine_;
    FrameSink& sink_;
    Scaler scaler_;
    std::vector<std::uint8_t> indices_, rgb_;
    ProgressBar progress_;
    std::uint64_t frames_ = 0, audioFrames_ = 0;
};

}  // namespace app
