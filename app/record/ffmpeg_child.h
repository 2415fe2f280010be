#pragma once
// What the ffmpeg child process does the same way on every system, for ffmpeg_process_*.cpp: the
// error output collected by a thread of its own, the reasons a wait must end, the audio queue with
// its writer thread, and the bounded wait for ffmpeg to finish. A system's implementation derives
// from it and says how to see that ffmpeg has exited, how to read its error output and how to
// write to a pipe.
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

    // ffmpeg's error output, taken by a thread of its own: `readSome` waits up to kLook for some
    // of it and returns the bytes it put in the buffer, 0 when none came, or -1 once it has ended.
    // `stopErrorReader` gives the reader a moment to take what ffmpeg said last, then ends it (a
    // child of ffmpeg may hold the output open).
    void startErrorReader(std::function<std::ptrdiff_t(char* buffer, std::size_t size)> readSome);
    void stopErrorReader();
    std::string lastLine();
    // The cause when ffmpeg has gone (or is going: its pipes close just before it can be waited for).
    std::string stopped();
    // Why a wait that has seen no progress since `progress` must end now; empty to go on.
    std::string whyEnd(Clock::time_point progress);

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
    // Once ffmpeg has gone, what it said last is wanted: gives its error output a moment to end.
    void drainErrors();

    std::thread errorReader_;
    std::mutex errorMutex_;
    std::string errorText_;
    std::atomic<bool> errorsDone_{false};
    std::atomic<bool> stopReading_{false};

    std::thread audioWriter_;
    std::mutex audioMutex_;
    std::condition_variable audioReady_;
    std::deque<std::vector<std::int16_t>> audioQueue_;
    bool audioClosing_ = false;
    std::string audioFailure_;
};

}  // namespace app
