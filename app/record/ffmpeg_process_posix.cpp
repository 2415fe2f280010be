// ffmpeg as a child process on POSIX systems: posix_spawn with the pipes on descriptors 3 and 4.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/os.h"
#include "app/record/ffmpeg_process.h"
#include "app/record/frame_sink.h"

extern char** environ;

namespace app {

namespace fs = std::filesystem;

const char* const kWhereProgramsAreFound = "on PATH";
const char* const kHowToGetFfmpeg = "Debian: apt install ffmpeg";

fs::path findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLook{100};  // how often a wait looks at why it might not end

std::string errnoText() { return std::strerror(errno); }

// A descriptor number of 10 or more, close-on-exec, so the child's 0..4 can be set up without
// one dup2 overwriting another's source.
int highDescriptor(int fd) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

struct FfmpegProcess::Impl {
    Watch watch;
    pid_t pid = -1;
    int video = -1;
    int audio = -1;
    int errors = -1;
    int childEnds[3] = {-1, -1, -1};  // ffmpeg's ends of the pipes, until it has started
    struct sigaction oldPipe {};
    bool pipeSignalSet = false;

    std::mutex exitMutex;  // waitpid from the show's thread and the audio thread
    bool exited = false;
    int status = 0;

    std::thread errorReader;
    std::mutex errorMutex;
    std::string errorText;
    std::atomic<bool> errorsDone{false};   // ffmpeg's error output has ended
    std::atomic<bool> stopReading{false};  // a child of ffmpeg may hold it open: stop anyway

    std::thread audioWriter;
    std::mutex audioMutex;
    std::condition_variable audioReady;
    std::deque<std::vector<std::int16_t>> audioQueue;
    bool audioClosing = false;
    std::string audioFailure;  // why the audio could not all be written

    // True once ffmpeg has exited (collected without waiting).
    bool reaped() {
        std::lock_guard lock(exitMutex);
        if (!exited && pid > 0) {
            int st = 0;
            const pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid) exited = true, status = st;
        }
        return exited;
    }

    std::string lastLine() {
        std::lock_guard lock(errorMutex);
        std::string text = errorText;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const auto nl = text.find_last_of("\r\n");
        return nl == std::string::npos ? text : text.substr(nl + 1);
    }

    // Once ffmpeg has gone, what it said last is wanted: give its error output a moment to end.
    void drainErrors() {
        if (!errorReader.joinable()) return;  // ffmpeg never started
        for (int i = 0; i < 100 && !errorsDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The cause when ffmpeg has gone (or is going: its pipes close just before it can be waited for).
    std::string stopped() {
        for (int i = 0; i < 100 && !reaped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        drainErrors();
        const std::string said = lastLine();
        return said.empty() ? std::string("ffmpeg stopped") : "ffmpeg stopped: " + said;
    }

    // Why a wait that has seen no progress since `progress` must end now; empty to go on.
    std::string whyEnd(Clock::time_point progress) {
        if (watch.cancel && watch.cancel->load()) return "interrupted";
        if (reaped()) return stopped();
        const auto idle = Clock::now() - progress;
        if (idle >= std::chrono::seconds(1)) {
            const auto free = freeBytes(watch.output.has_parent_path() ? watch.output.parent_path() : ".");
            if (free && *free == 0) return "disk full";
        }
        if (idle >= watch.stallLimit)
            return "ffmpeg stopped taking data" + [&] {
                const std::string said = lastLine();
                return said.empty() ? std::string() : ": " + said;
            }();
        return {};
    }

    // Writes all of `size` bytes to the non-blocking `fd`; empty, or why it could not.
    std::string writeAll(int fd, const void* data, std::size_t size) {
        const auto* p = static_cast<const char*>(data);
        auto progress = Clock::now();
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n > 0) {
                p += n;
                size -= static_cast<std::size_t>(n);
                progress = Clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                if (errno == EPIPE) return stopped();
                return errnoText();
            }
            if (auto why = whyEnd(progress); !why.empty()) return why;
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, static_cast<int>(kLook.count()));
        }
        return {};
    }

    void readErrors() {
        char buf[1024];
        for (;;) {
            pollfd in{errors, POLLIN, 0};
            const int ready = ::poll(&in, 1, static_cast<int>(kLook.count()));
            if (ready == 0) {
                if (stopReading.load()) break;
                continue;
            }
            if (ready < 0 && errno == EINTR) continue;
            const ssize_t n = ready < 0 ? -1 : ::read(errors, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::lock_guard lock(errorMutex);
            errorText.append(buf, static_cast<std::size_t>(n));
            if (errorText.size() > 8192) errorText.erase(0, errorText.size() - 8192);
        }
        errorsDone = true;
    }

    void writeAudio() {
        for (;;) {
            std::vector<std::int16_t> chunk;
            {
                std::unique_lock lock(audioMutex);
                audioReady.wait(lock, [&] { return !audioQueue.empty() || audioClosing; });
                if (audioQueue.empty()) break;
                chunk = std::move(audioQueue.front());
                audioQueue.pop_front();
                if (!audioFailure.empty()) continue;
            }
            std::string why = writeAll(audio, chunk.data(), chunk.size() * sizeof(std::int16_t));
            if (!why.empty()) {
                std::lock_guard lock(audioMutex);
                audioFailure = std::move(why);
                audioQueue.clear();
            }
        }
        ::close(audio);
        audio = -1;
    }
};

FfmpegProcess::FfmpegProcess(Watch watch) : impl_(std::make_unique<Impl>()) {
    Impl& p = *impl_;
    p.watch = std::move(watch);
    int videoPipe[2], audioPipe[2], errorPipe[2];
    if (::pipe2(videoPipe, O_CLOEXEC) != 0) throw RecordError("cannot start ffmpeg: " + errnoText());
    if (::pipe2(audioPipe, O_CLOEXEC) != 0) {
        ::close(videoPipe[0]), ::close(videoPipe[1]);
        throw RecordError("cannot start ffmpeg: " + errnoText());
    }
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        for (int fd : {videoPipe[0], videoPipe[1], audioPipe[0], audioPipe[1]}) ::close(fd);
        throw RecordError("cannot start ffmpeg: " + errnoText());
    }
    p.childEnds[0] = highDescriptor(videoPipe[0]);
    p.childEnds[1] = highDescriptor(audioPipe[0]);
    p.childEnds[2] = highDescriptor(errorPipe[1]);
    p.video = highDescriptor(videoPipe[1]);
    p.audio = highDescriptor(audioPipe[1]);
    p.errors = highDescriptor(errorPipe[0]);
    setNonBlocking(p.video);
    setNonBlocking(p.audio);
    // ffmpeg reads the frames on its descriptor 3, the audio on 4.
    videoInput_ = "pipe:3";
    audioInput_ = "pipe:4";
}

void FfmpegProcess::start(const fs::path& program, const std::vector<std::string>& args) {
    Impl& p = *impl_;
    int* childEnds = p.childEnds;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, childEnds[2], 2);
    posix_spawn_file_actions_adddup2(&actions, childEnds[0], 3);
    posix_spawn_file_actions_adddup2(&actions, childEnds[1], 4);
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // ffmpeg gets a process group of its own: Ctrl+C in the terminal is for the show, which then
    // stops the recording itself, and must not end ffmpeg behind its back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = ::posix_spawn(&p.pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int& fd : p.childEnds) ::close(fd), fd = -1;
    if (spawned != 0) {
        p.pid = -1;
        for (int* fd : {&p.video, &p.audio, &p.errors}) ::close(*fd), *fd = -1;
        throw RecordError("cannot start " + program.string() + ": " + std::strerror(spawned));
    }

    // A write to a pipe whose reader has gone must fail with EPIPE, not end this process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    p.pipeSignalSet = ::sigaction(SIGPIPE, &ignore, &p.oldPipe) == 0;

    p.errorReader = std::thread([&p] { p.readErrors(); });
    p.audioWriter = std::thread([&p] { p.writeAudio(); });
}

FfmpegProcess::~FfmpegProcess() {
    kill();
    std::string ignored;
    closeInputs(true, ignored);
    wait(ignored);
    Impl& p = *impl_;
    for (int* fd : {&p.childEnds[0], &p.childEnds[1], &p.childEnds[2], &p.audio, &p.errors})
        if (*fd >= 0) ::close(*fd), *fd = -1;
}

bool FfmpegProcess::writeVideo(const std::uint8_t* data, std::size_t bytes, std::string& cause) {
    cause = impl_->writeAll(impl_->video, data, bytes);
    return cause.empty();
}

void FfmpegProcess::pushAudio(const std::int16_t* stereo, std::size_t frames) {
    Impl& p = *impl_;
    {
        std::lock_guard lock(p.audioMutex);
        if (!p.audioFailure.empty()) return;
        if (p.audioQueue.empty() || p.audioQueue.back().size() >= 32768) p.audioQueue.emplace_back();
        auto& back = p.audioQueue.back();
        back.insert(back.end(), stereo, stereo + 2 * frames);
    }
    p.audioReady.notify_one();
}

bool FfmpegProcess::closeInputs(bool dropAudio, std::string& cause) {
    Impl& p = *impl_;
    if (p.video >= 0) ::close(p.video), p.video = -1;
    if (p.audioWriter.joinable()) {
        {
            std::lock_guard lock(p.audioMutex);
            p.audioClosing = true;
            if (dropAudio) p.audioQueue.clear();
        }
        p.audioReady.notify_one();
        p.audioWriter.join();
    }
    std::lock_guard lock(p.audioMutex);
    cause = p.audioFailure;
    return cause.empty();
}

bool FfmpegProcess::wait(std::string& cause) {
    Impl& p = *impl_;
    cause.clear();
    if (p.pid > 0) {
        // Finishing a video (the index of an .mp4 is written last) takes a moment; the file growing
        // is the sign that ffmpeg is still at work.
        auto progress = Clock::now();
        std::uintmax_t size = sizeOf(p.watch.output);
        while (!p.reaped()) {
            if (p.watch.cancel && p.watch.cancel->load()) {
                cause = "interrupted";
                break;
            }
            std::this_thread::sleep_for(kLook);
            if (const auto now = sizeOf(p.watch.output); now != size) size = now, progress = Clock::now();
            if (p.reaped()) break;
            const auto idle = Clock::now() - progress;
            const auto free = freeBytes(p.watch.output.has_parent_path() ? p.watch.output.parent_path() : ".");
            if (idle >= std::chrono::seconds(1) && free && *free == 0) {
                cause = "disk full";
                break;
            }
            if (idle >= p.watch.stallLimit) {
                cause = "ffmpeg stopped finishing the video";
                break;
            }
        }
        if (!cause.empty()) {
            ::kill(p.pid, SIGKILL);
            std::lock_guard lock(p.exitMutex);
            if (!p.exited) {
                int st = 0;
                while (::waitpid(p.pid, &st, 0) < 0 && errno == EINTR) {}
                p.exited = true, p.status = st;
            }
        }
        if (cause.empty() && !(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0)) cause = p.stopped();
        p.pid = -1;
    }
    p.drainErrors();
    p.stopReading = true;
    if (p.errorReader.joinable()) p.errorReader.join();
    if (p.errors >= 0) ::close(p.errors), p.errors = -1;
    if (p.pipeSignalSet) ::sigaction(SIGPIPE, &p.oldPipe, nullptr), p.pipeSignalSet = false;
    return cause.empty();
}

void FfmpegProcess::kill() {
    if (impl_->pid > 0 && !impl_->reaped()) ::kill(impl_->pid, SIGKILL);
}

std::string FfmpegProcess::lastMessage() { return impl_->lastLine(); }

}  // namespace app
