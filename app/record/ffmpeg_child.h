#pragma once
// What the ffmpeg child process does the same way on every system, for ffmpeg_process_*.cpp: the
// collected error output, the reasons a wait must end, the audio queue with its writer thread,
// and the bounded wait for ffmpeg to finish. A system's implementation derives from it and says
// how to see that ffmpeg has exited and how to write to a pipe.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/record/ffmpeg_process.h"

namespace app {

class FfmpegChild {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLook{100};  // how often a wait looks at why it might not end

    explicit FfmpegChild(FfmpegProcess::Watch w) : watch(std::move(w)) {}
    virtual ~FfmpegChild() = default;

    FfmpegProcess::Watch watch;

    // True once ffmpeg has exited (looked at without waiting).
    virtual bool reaped() = 0;

    // ffmpeg's error output, as the reader thread takes it.
    void appendErrors(const char* text, std::size_t bytes);
    void errorsEnded() { errorsDone_ = true; }
    std::string lastLine();
    // Once ffmpeg has gone, what it said last is wanted: gives its error output a moment to end
    // (when a reader was started).
    void drainErrors(bool readerStarted);
    // The cause when ffmpeg has gone (or is going: its pipes close just before it can be waited for).
    std::string stopped(bool readerStarted);
    // Why a wait that has seen no progress since `progress` must end now; empty to go on.
    std::string whyEnd(Clock::time_point progress, bool readerStarted);

    // The audio: queued by the show's thread, written by a thread of its own with `write` (which
    // returns empty, or why it could not write); `closeAudio` ends the thread after the queue has
    // drained (or been dropped) and returns why the audio could not all be written.
    void startAudioWriter(std::function<std::string(const void*, std::size_t)> write, std::function<void()> closePipe);
    void pushAudio(const std::int16_t* stereo, std::size_t frames);
    std::string closeAudio(bool drop);

    // Waits for ffmpeg to exit: `waitStep` waits up to kLook for it. Ends early, with the cause,
    // when the show asks to stop, the disk is full, or the output has not grown for the stall
    // limit; then the caller ends ffmpeg. Empty when ffmpeg exited by itself.
    std::string waitForExit(const std::function<void()>& waitStep);

private:
    std::mutex errorMutex_;
    std::string errorText_;
    std::atomic<bool> errorsDone_{false};

    std::thread audioWriter_;
    std::mutex audioMutex_;
    std::condition_variable audioReady_;
    std::deque<std::vector<std::int16_t>> audioQueue_;
    bool audioClosing_ = false;
    std::string audioFailure_;
};

}  // namespace app
