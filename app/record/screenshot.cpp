/*
 * Draws a copied picture through a Presenter, writes it as PNG under a temporary name, then moves
 * it to the first free demo33-NNNN.png. ScreenshotSaver runs this on its own thread. take() copies
 * the picture and the DAC into a queued job, run() saves jobs one at a time and keeps one message
 * for each, and wait() blocks until nothing is queued or being written.
 */
#include "app/record/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "app/os.h"
#include "app/record/png_writer.h"
#include "host/present/presenter.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace app {

std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const platform::Machine& machine, Size size,
                                       std::string& error, present::Filter filter) {
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    machine.picture(indices.data());
    return saveScreenshotIn(dir, indices.data(), machine.dac.table(), size, error, filter);
}

std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const std::uint8_t* indices,
                                       const std::array<std::uint8_t, 768>& dac, Size size, std::string& error,
                                       present::Filter filter) {
    present::Presenter presenter(size.width, size.height, filter);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3);
    presenter.present(indices, dac, rgb.data());

    // Written under a name of our own first, then moved to the first free number without
    // replacing anything, so two screenshots at once never take the same name.
    const std::filesystem::path temp = dir / (".demo33-screenshot-" + std::to_string(currentProcessId()) + ".partial");
    // The temporary name holds the process id, so two processes saving into the same folder write
    // different files.
    std::FILE* file = platform::openFile(temp, "wb");
    if (!file) {
        std::error_code ec;
        const auto where = std::filesystem::absolute(dir, ec).lexically_normal();
        // The folder is named as an absolute, normalised path, or as given when it cannot be made
        // absolute.
        error = "cannot write in " + (ec ? dir : where).string() + ": " + std::strerror(errno);
        return {};
    }
    std::string cause;
    // A middle compression level: the smallest files take several times as long for little gain.
    bool ok = writePng(file, rgb.data(), size.width, size.height, 6, cause);
    // A failed close only becomes the cause when the write itself succeeded, so the first error is
    // the one reported.
    if (std::fclose(file) != 0 && ok) ok = false, cause = std::strerror(errno);
    std::filesystem::path path;
    // Numbers are tried from 1 up. If the moves to demo33-0001.png and demo33-0002.png fail with
    // EEXIST, the file lands at demo33-0003.png. Any other errno stops the loop with that cause.
    for (int n = 1; ok && n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "demo33-%04d.png", n);
        const std::filesystem::path candidate = dir / name;
        if (moveNoReplace(temp, candidate)) {
            path = candidate;
            break;
        }
        if (errno != EEXIST) ok = false, cause = candidate.string() + ": " + std::strerror(errno);
    }
    if (ok && path.empty()) ok = false, cause = "demo33-0001.png to demo33-9999.png are all taken";
    std::error_code ec;
    // Runs on every path; after a successful move the file is gone and the error is ignored
    // through ec.
    std::filesystem::remove(temp, ec);
    if (!ok) {
        error = cause;
        return {};
    }
    return path;
}

// thread_ is the last member, so every field run() uses exists before the thread starts.
ScreenshotSaver::ScreenshotSaver(std::filesystem::path dir, Size size)
    : dir_(std::move(dir)), size_(size), thread_([this] { run(); }) {}

ScreenshotSaver::~ScreenshotSaver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ScreenshotSaver::take(const platform::Machine& machine) { take(machine, size_, present::kDefaultFilter); }

void ScreenshotSaver::take(const platform::Machine& machine, Size size, present::Filter filter) {
    // Only this copy happens on the caller's thread; scaling, compression and writing happen in
    // run().
    Job job{std::vector<std::uint8_t>(platform::Vga::kPixels), machine.dac.table(), size, filter};
    machine.picture(job.indices.data());
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<std::string> ScreenshotSaver::messages() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void ScreenshotSaver::wait() {
    std::unique_lock lock(mutex_);
    // busy_ covers a job already taken off the queue but still being written.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void ScreenshotSaver::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        // When stopping, queued jobs are still written; the loop ends only once the queue is
        // empty.
        if (jobs_.empty()) break;  // stopping, with nothing left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is dropped while saving, so take() and messages() are not held up by
        // compression and disk writes.
        lock.unlock();
        std::string error;
        const std::filesystem::path path =
            saveScreenshotIn(dir_, job.indices.data(), job.dac, job.size, error, job.filter);
        std::string message;
        if (path.empty()) {
            message = "demo33: screenshot not saved: " + error;
        } else {
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
            message = "demo33: screenshot saved to " + (ec ? path : absolute).lexically_normal().string();
        }
        lock.lock();
        messages_.push_back(std::move(message));
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace app
