// ffmpeg as a child process on POSIX systems: posix_spawn with the pipes on descriptors 3 and 4.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/record/ffmpeg_process.h"
#include "app/record/frame_sink.h"

extern char** environ;

namespace app {

namespace fs = std::filesystem;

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

std::string errnoText() { return std::strerror(errno); }

// Writes all of `size` bytes; false with errno set on failure.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor number of 10 or more, close-on-exec, so the child's 0..4 can be set up without
// one dup2 overwriting another's source.
int highDescriptor(int fd) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

}  // namespace

struct FfmpegProcess::Impl {
    pid_t pid = -1;
    int video = -1;
    int audio = -1;
    int errors = -1;
    struct sigaction oldPipe {};
    bool pipeSignalSet = false;

    std::thread errorReader;
    std::mutex errorMutex;
    std::string errorText;

    std::thread audioWriter;
    std::mutex audioMutex;
    std::condition_variable audioReady;
    std::deque<std::vector<std::int16_t>> audioQueue;
    bool audioClosing = false;
    bool audioFailed = false;

    void readErrors() {
        char buf[1024];
        for (;;) {
            const ssize_t n = ::read(errors, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::lock_guard lock(errorMutex);
            errorText.append(buf, static_cast<std::size_t>(n));
            if (errorText.size() > 8192) errorText.erase(0, errorText.size() - 8192);
        }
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
            }
            if (!audioFailed && !writeAll(audio, chunk.data(), chunk.size() * sizeof(std::int16_t))) {
                std::lock_guard lock(audioMutex);
                audioFailed = true;
            }
        }
        ::close(audio);
        audio = -1;
    }
};

FfmpegProcess::FfmpegProcess(const fs::path& program, const std::vector<std::string>& args)
    : impl_(std::make_unique<Impl>()) {
    Impl& p = *impl_;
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
    int childEnds[3] = {highDescriptor(videoPipe[0]), highDescriptor(audioPipe[0]), highDescriptor(errorPipe[1])};
    p.video = highDescriptor(videoPipe[1]);
    p.audio = highDescriptor(audioPipe[1]);
    p.errors = highDescriptor(errorPipe[0]);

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
    for (int fd : childEnds) ::close(fd);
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
    closeInputs(true);
    wait();
}

bool FfmpegProcess::writeVideo(const std::uint8_t* data, std::size_t bytes, std::string& cause) {
    if (writeAll(impl_->video, data, bytes)) return true;
    cause = errno == EPIPE ? std::string("ffmpeg stopped reading") : errnoText();
    return false;
}

void FfmpegProcess::pushAudio(const std::int16_t* stereo, std::size_t frames) {
    Impl& p = *impl_;
    {
        std::lock_guard lock(p.audioMutex);
        if (p.audioQueue.empty() || p.audioQueue.back().size() >= 32768) p.audioQueue.emplace_back();
        auto& back = p.audioQueue.back();
        back.insert(back.end(), stereo, stereo + 2 * frames);
    }
    p.audioReady.notify_one();
}

void FfmpegProcess::closeInputs(bool dropAudio) {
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
}

bool FfmpegProcess::audioFailed() {
    std::lock_guard lock(impl_->audioMutex);
    return impl_->audioFailed;
}

bool FfmpegProcess::wait() {
    Impl& p = *impl_;
    int status = 0;
    bool ok = false;
    if (p.pid > 0) {
        while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        p.pid = -1;
    }
    if (p.errorReader.joinable()) p.errorReader.join();
    if (p.errors >= 0) ::close(p.errors), p.errors = -1;
    if (p.pipeSignalSet) ::sigaction(SIGPIPE, &p.oldPipe, nullptr), p.pipeSignalSet = false;
    return ok;
}

void FfmpegProcess::kill() {
    if (impl_->pid > 0) ::kill(impl_->pid, SIGKILL);
}

std::string FfmpegProcess::messages() {
    std::lock_guard lock(impl_->errorMutex);
    std::string text = impl_->errorText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace app
