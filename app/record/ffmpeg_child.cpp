/*
 * The shared side of running ffmpeg: a reader thread keeps the tail of its error output, an audio
 * thread writes queued sample chunks through a system-supplied write function, and the waits
 * decide when to give up. The system's write loops call whyEnd between polls, and waitForExit runs
 * once the inputs are closed. stopErrorReader belongs after ffmpeg has been reaped, so its last
 * words are kept.
 */
#include "app/record/ffmpeg_child.h"

#include <system_error>

#include "app/os.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A file that cannot be sized, such as one not yet created, counts as 0 bytes, so it reads as no
// growth rather than as an error.
std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// True only when the free space is known and is exactly zero; unknown free space never ends a
// wait. A bare file name is checked in ".".
bool diskFull(const fs::path& output) {
    const auto free = freeBytes(output.has_parent_path() ? output.parent_path() : ".");
    return free && *free == 0;
}

}  // namespace

void FfmpegChild::startErrorReader(std::function<std::ptrdiff_t(char* buffer, std::size_t size)> readSome) {
    errorReader_ = std::thread([this, readSome = std::move(readSome)] {
        char buffer[1024];
        for (;;) {
            const std::ptrdiff_t n = readSome(buffer, sizeof buffer);
            if (n < 0) break;
            // A quiet pipe keeps the thread reading until stopErrorReader sets the flag; only -1
            // ends it at once.
            if (n == 0) {
                if (stopReading_.load()) break;
                continue;
            }
            std::lock_guard lock(errorMutex_);
            errorText_.append(buffer, static_cast<std::size_t>(n));
            // Only the last 8192 bytes are kept: 8000 held plus 1024 read is 9024, so the first
            // 832 go.
            if (errorText_.size() > 8192) errorText_.erase(0, errorText_.size() - 8192);
        }
        errorsDone_ = true;
    });
}

void FfmpegChild::stopErrorReader() {
    // Draining before setting the stop flag gives output still in the pipe up to a second to
    // arrive.
    drainErrors();
    stopReading_ = true;
    if (errorReader_.joinable()) errorReader_.join();
}

std::string FfmpegChild::lastLine() {
    std::lock_guard lock(errorMutex_);
    std::string text = errorText_;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto nl = text.find_last_of("\r\n");
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

void FfmpegChild::drainErrors() {
    if (!errorReader_.joinable()) return;  // ffmpeg never started
    // At most 100 × 10 ms, about a second.
    for (int i = 0; i < 100 && !errorsDone_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string FfmpegChild::stopped() {
    // Up to about a second for the exit to become visible, then up to another for the reader.
    for (int i = 0; i < 100 && !reaped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    drainErrors();
    const std::string said = lastLine();
    return said.empty() ? std::string("ffmpeg stopped") : "ffmpeg stopped: " + said;
}

std::string FfmpegChild::whyEnd(Clock::time_point progress) {
    // Order matters: a stop request wins, then an exit, then a full disk (only after a second
    // idle), then the stall limit.
    if (watch.cancel && watch.cancel->load()) return "interrupted";
    if (reaped()) return stopped();
    const auto idle = Clock::now() - progress;
    if (idle >= std::chrono::seconds(1) && diskFull(watch.output)) return "disk full";
    if (idle >= watch.stallLimit) {
        const std::string said = lastLine();
        return "ffmpeg stopped taking data" + (said.empty() ? std::string() : ": " + said);
    }
    return {};
}

void FfmpegChild::startAudioWriter(std::function<std::string(const void*, std::size_t)> write,
                                   std::function<void()> closePipe) {
    audioWriter_ = std::thread([this, write = std::move(write), closePipe = std::move(closePipe)] {
        for (;;) {
            std::vector<std::int16_t> chunk;
            {
                std::unique_lock lock(audioMutex_);
                audioReady_.wait(lock, [&] { return !audioQueue_.empty() || audioClosing_; });
                // Closing still drains the queue; the thread leaves only when it is empty.
                if (audioQueue_.empty()) break;
                chunk = std::move(audioQueue_.front());
                audioQueue_.pop_front();
                // After a failure, chunks left are taken and discarded unwritten.
                if (!audioFailure_.empty()) continue;
            }
            std::string why = write(chunk.data(), chunk.size() * sizeof(std::int16_t));
            if (!why.empty()) {
                std::lock_guard lock(audioMutex_);
                audioFailure_ = std::move(why);
                audioQueue_.clear();
            }
        }
        // Runs after the last write, so ffmpeg sees the audio end only after everything queued.
        closePipe();
    });
}

void FfmpegChild::pushAudio(const std::int16_t* stereo, std::size_t frames) {
    {
        std::lock_guard lock(audioMutex_);
        if (!audioFailure_.empty()) return;
        // Pushes are merged into the last chunk until it holds 32768 samples, so writes stay
        // large; one push may take a chunk past that.
        if (audioQueue_.empty() || audioQueue_.back().size() >= 32768) audioQueue_.emplace_back();
        auto& back = audioQueue_.back();
        back.insert(back.end(), stereo, stereo + 2 * frames);
    }
    audioReady_.notify_one();
}

std::string FfmpegChild::closeAudio(bool drop) {
    if (audioWriter_.joinable()) {
        {
            std::lock_guard lock(audioMutex_);
            audioClosing_ = true;
            // A chunk already taken by the writer still finishes.
            if (drop) audioQueue_.clear();
        }
        audioReady_.notify_one();
        audioWriter_.join();
    }
    std::lock_guard lock(audioMutex_);
    return audioFailure_;
}

std::string FfmpegChild::waitForExit(const std::function<void()>& waitStep) {
    // Finishing a video (the index of an .mp4 is written last) takes a moment; the file growing
    // is the sign that ffmpeg is still at work.
    auto progress = Clock::now();
    std::uintmax_t size = sizeOf(watch.output);
    while (!reaped()) {
        if (watch.cancel && watch.cancel->load()) return "interrupted";
        waitStep();
        if (const auto now = sizeOf(watch.output); now != size) size = now, progress = Clock::now();
        // Checked again after the step, so an exit is not mistaken for a stall.
        if (reaped()) break;
        const auto idle = Clock::now() - progress;
        if (idle >= std::chrono::seconds(1) && diskFull(watch.output)) return "disk full";
        if (idle >= watch.stallLimit) return "ffmpeg stopped finishing the video";
    }
    return {};
}

}  // namespace app
