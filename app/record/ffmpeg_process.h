#pragma once
// ffmpeg as a child process: raw RGB frames on one pipe, raw 16-bit stereo on another, what it
// says on its error output collected for the message when it fails. The frames are written by the
// caller's thread, the audio by a thread of its own from a queue, so ffmpeg may read the two pipes
// in any order without ever waiting for data that is stuck behind a blocked write.
//
// This is the part of recording that depends on the operating system: finding a program and
// starting it with pipes. Each platform has its own implementation file beside this header.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app {

// The full path of `program` found on PATH, or empty.
std::filesystem::path findProgram(const std::string& program);

class FfmpegProcess {
public:
    // Starts `program` with `args` (args[0] is the program's name): its pipe 3 reads the frames,
    // pipe 4 the audio, its error output is collected; no standard input. Throws RecordError.
    FfmpegProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
    ~FfmpegProcess();  // ends ffmpeg if it is still running
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // Writes one frame; false with the cause when ffmpeg no longer takes it.
    bool writeVideo(const std::uint8_t* data, std::size_t bytes, std::string& cause);
    // Queues audio for the audio thread.
    void pushAudio(const std::int16_t* stereo, std::size_t frames);
    // Ends the feeding: the video pipe closes, the audio queue drains (or is dropped) and closes.
    void closeInputs(bool dropAudio);
    // True when a write of queued audio failed.
    bool audioFailed();
    // Waits for ffmpeg to exit; true when it succeeded.
    bool wait();
    // Ends ffmpeg now (before wait()).
    void kill();
    // What ffmpeg said on its error output (the last few kilobytes), without trailing newlines.
    std::string messages();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
