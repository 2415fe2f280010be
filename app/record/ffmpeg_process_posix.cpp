// ffmpeg as a child process on POSIX systems: posix_spawn with the pipes on descriptors 3 and 4.
#include "app/record/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/os.h"
#include "app/record/ffmpeg_child.h"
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

using Clock = FfmpegChild::Clock;
constexpr auto kLook = FfmpegChild::kLook;

std::string errnoText() { return std::strerror(errno); }

// A descriptor number of 10 or more, close-on-exec, so the child's 0..4 can be set up without
// one dup2 overwriting another's source.
int highDescriptor(int fd) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

// A pipe whose two ends close on exec: pipe, then FD_CLOEXEC on each end (pipe2, which does both
// at once, is not on every POSIX system).
int openPipe(int ends[2]) {
    if (::pipe(ends) != 0) return -1;
    for (int i = 0; i < 2; ++i) {
        const int flags = ::fcntl(ends[i], F_GETFD);
        if (flags < 0 || ::fcntl(ends[i], F_SETFD, flags | FD_CLOEXEC) != 0) {
            const int cause = errno;
            ::close(ends[0]), ::close(ends[1]);
            errno = cause;
            return -1;
        }
    }
    return 0;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

struct FfmpegProcess::Impl : FfmpegChild {
    using FfmpegChild::FfmpegChild;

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

    bool reaped() override {
        std::lock_guard lock(exitMutex);
        if (!exited && pid > 0) {
            int st = 0;
            const pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid) exited = true, status = st;
        }
        return exited;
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

    // Some of ffmpeg's error output, waiting up to kLook: the bytes read, 0 for none, -1 at its end.
    std::ptrdiff_t readErrors(char* buffer, std::size_t size) {
        pollfd in{errors, POLLIN, 0};
        const int ready = ::poll(&in, 1, static_cast<int>(kLook.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
        const ssize_t n = ready < 0 ? -1 : ::read(errors, buffer, size);
        if (n < 0 && errno == EINTR) return 0;
        return n > 0 ? n : -1;
    }
};

FfmpegProcess::FfmpegProcess(Watch watch) : impl_(std::make_unique<Impl>(std::move(watch))) {
    Impl& p = *impl_;
    int videoPipe[2], audioPipe[2], errorPipe[2];
    if (openPipe(videoPipe) != 0) throw RecordError("cannot start ffmpeg: " + errnoText());
    if (openPipe(audioPipe) != 0) {
        ::close(videoPipe[0]), ::close(videoPipe[1]);
        throw RecordError("cannot start ffmpeg: " + errnoText());
    }
    if (openPipe(errorPipe) != 0) {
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

    p.startErrorReader([&p](char* buffer, std::size_t size) { return p.readErrors(buffer, size); });
    p.startAudioWriter([&p](const void* data, std::size_t size) { return p.writeAll(p.audio, data, size); },
                       [&p] { ::close(p.audio), p.audio = -1; });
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

void FfmpegProcess::pushAudio(const std::int16_t* stereo, std::size_t frames) { impl_->pushAudio(stereo, frames); }

bool FfmpegProcess::closeInputs(bool dropAudio, std::string& cause) {
    Impl& p = *impl_;
    if (p.video >= 0) ::close(p.video), p.video = -1;
    cause = p.closeAudio(dropAudio);
    return cause.empty();
}

bool FfmpegProcess::wait(std::string& cause) {
    Impl& p = *impl_;
    cause.clear();
    if (p.pid > 0) {
        cause = p.waitForExit([] { std::this_thread::sleep_for(kLook); });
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
    p.stopErrorReader();
    if (p.errors >= 0) ::close(p.errors), p.errors = -1;
    if (p.pipeSignalSet) ::sigaction(SIGPIPE, &p.oldPipe, nullptr), p.pipeSignalSet = false;
    return cause.empty();
}

void FfmpegProcess::kill() {
    if (impl_->pid > 0 && !impl_->reaped()) ::kill(impl_->pid, SIGKILL);
}

std::string FfmpegProcess::lastMessage() { return impl_->lastLine(); }

}  // namespace app
