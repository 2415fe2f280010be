#pragma once
// ffmpeg as a child process: raw RGB frames on one pipe, raw 16-bit stereo on another, what it
// says on its error output collected for the message when it fails. The frames are written by the
// caller's thread, the audio by a thread of its own from a queue, so ffmpeg may read the two pipes
// in any order without ever waiting for data that is stuck behind a blocked write.
//
// No wait on ffmpeg is unbounded: a write that cannot go on, and the wait for ffmpeg to finish,
// look every tenth of a second at why they might never end (the show asked to stop, ffmpeg has
// exited, the disk is full, ffmpeg has taken nothing for a long time) and give up with the cause.
//
// This is the part of recording that depends on the operating system: finding a program and
// starting it with pipes. Each platform has its own implementation file beside this header.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app {

// The full path of `program` found where this system looks for programs, or empty.
std::filesystem::path findProgram(const std::string& program);

// For the message when ffmpeg is missing: where findProgram looked, and how to get ffmpeg there.
extern const char* const kWhereProgramsAreFound;  // "on PATH"
extern const char* const kHowToGetFfmpeg;         // "Debian: apt install ffmpeg"

class FfmpegProcess {
public:
    // What the waits watch: `cancel` (the show's quit request; may be null), and the file ffmpeg
    // writes, whose file system is checked for space and whose growth shows ffmpeg is working.
    struct Watch {
        const std::atomic<bool>* cancel = nullptr;
        std::filesystem::path output;
        std::chrono::milliseconds stallLimit{30000};  // no progress this long: ffmpeg has stopped
    };

    // Makes the two pipes ffmpeg will read, the frames and the audio. Throws RecordError.
    explicit FfmpegProcess(Watch watch);
    ~FfmpegProcess();  // ends ffmpeg if it is still running
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // What ffmpeg's arguments name as its inputs ("-i") to read the frames and the audio.
    const std::string& videoInput() const { return videoInput_; }
    const std::string& audioInput() const { return audioInput_; }
    // Starts `program` with `args` (args[0] is the program's name); its error output is
    // collected; no standard input. Throws RecordError.
    void start(const std::filesystem::path& program, const std::vector<std::string>& args);

    // Writes one frame; false with the cause when ffmpeg no longer takes it ("interrupted" when
    // the show asked to stop).
    bool writeVideo(const std::uint8_t* data, std::size_t bytes, std::string& cause);
    // Queues audio for the audio thread.
    void pushAudio(const std::int16_t* stereo, std::size_t frames);
    // Ends the feeding: the video pipe closes, the audio queue drains (or is dropped) and closes.
    // Bounded as the writes are; false with the cause when the audio could not all be written.
    bool closeInputs(bool dropAudio, std::string& cause);
    // Waits for ffmpeg to exit, bounded as the writes are; true when it succeeded, otherwise false
    // with the cause (ffmpeg's failure, the disk full, interrupted, no progress).
    bool wait(std::string& cause);
    // Ends ffmpeg now (before wait()).
    void kill();
    // The last line ffmpeg said on its error output, or empty.
    std::string lastMessage();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string videoInput_;
    std::string audioInput_;
};

}  // namespace app
