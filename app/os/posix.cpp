// The host's operating-system edge on Linux (see app/os/os.h).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/os/os.h"

// The process's environment, passed on unchanged to each spawned child.
extern char** environ;

namespace app::os {

std::vector<std::string> startProcess(int argc, char** argv) { return {argv, argv + argc}; }

std::filesystem::path pathFromUtf8(const std::string& text) { return text; }
std::string utf8(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path programDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read falls back to the current folder, and to an empty path if that fails too.
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

bool errorsAreATerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::uint64_t peakResidentBytes() {
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KB
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when to exists; EINVAL or ENOSYS mean
    // the file system or kernel cannot do that, and only those fall through to the check below.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    // A file system that cannot refuse to replace: a check first (a race there costs a number).
    if (std::filesystem::exists(to, ec)) {
        ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    // exists() wrote into ec above; a success must return it cleared.
    ec.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The live QuitRequests' flag and its count of requests, read from the signal handler, plus the
// actions it replaced.
std::atomic<std::atomic<bool>*> gFlag{nullptr};
std::atomic<int> gRequests{0};
struct sigaction gOldInt, gOldTerm;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

void onQuitSignal(int) {
    // fetch_add returns the earlier count: the first signal sees 0 and sets the flag, the second
    // sees 1 and leaves at once through _exit, the exit call allowed inside a handler.
    if (gRequests.fetch_add(1) > 0) _exit(kInterruptedExitCode);
    if (auto* flag = gFlag.load()) flag->store(true);
}

}  // namespace

QuitRequests::QuitRequests(std::atomic<bool>& flag) {
    gFlag = &flag;
    // Each new QuitRequests starts from no requests, so an earlier signal does not count toward
    // the second.
    gRequests = 0;
    // sa_flags stays 0, without SA_RESTART: a blocking call the signal interrupts fails with
    // EINTR, which the loops of this file retry.
    struct sigaction sa {};
    sa.sa_handler = &onQuitSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &gOldInt);
    ::sigaction(SIGTERM, &sa, &gOldTerm);
}

QuitRequests::~QuitRequests() {
    ::sigaction(SIGINT, &gOldInt, nullptr);
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    gFlag = nullptr;
}

// ---------------------------------------------------------------------------------------------

std::filesystem::path findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string dirs = path;
    std::size_t start = 0;
    // <= so an empty entry after a final colon is still tried: "/bin:" tries /bin and then the
    // current folder, as an empty PATH entry means.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

// A descriptor number of 10 or more, close-on-exec, so the child's 0..4 can be set up without
// one dup2 overwriting another's source.
int highDescriptor(int fd) {
    // The duplicate is the lowest free number from 10 up; the original is closed either way.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

std::system_error lastError(const char* what) { return {errno, std::generic_category(), what}; }

}  // namespace

struct Child::State {
    pid_t pid = -1;
    std::vector<int> childEnds;  // read ends, the child's 3, 4, ...
    std::vector<int> inputs;     // write ends
    int errorChildEnd = -1;
    int errors = -1;
    struct sigaction oldPipe {};
    bool pipeSignalSet = false;

    std::thread errorReader;
    mutable std::mutex errorMutex;
    std::string errorText;

    void readErrors() {
        char buf[1024];
        for (;;) {
            const ssize_t n = ::read(errors, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // 0 is end of file: every write end of the error pipe has closed, which after start
            // happens once the child and anything it started have closed it.
            if (n <= 0) break;
            std::lock_guard lock(errorMutex);
            errorText.append(buf, static_cast<std::size_t>(n));
            if (errorText.size() > 8192) errorText.erase(0, errorText.size() - 8192);
        }
    }
};

Child::Child(int inputs) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // inputs+1 pairs, all close-on-exec so no end reaches the child except through the dup2 of
    // start; inputs 2 gives pipes for descriptors 3 and 4 and a third for the error output.
    for (int i = 0; i <= inputs; ++i) {  // the last pair is the error output
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw lastError("cannot create a pipe");
        if (i < inputs) {
            s.childEnds.push_back(highDescriptor(ends[0]));
            s.inputs.push_back(highDescriptor(ends[1]));
        } else {
            s.errors = highDescriptor(ends[0]);
            s.errorChildEnd = highDescriptor(ends[1]);
        }
    }
}

Child::~Child() {
    // kill before wait so a running child cannot keep the destructor waiting; wait also joins the
    // reader and restores SIGPIPE.
    kill();
    wait();
    for (int& fd : state_->inputs)
        if (fd >= 0) ::close(fd), fd = -1;
}

std::string Child::inputName(int input) const { return "pipe:" + std::to_string(3 + input); }

void Child::start(const std::filesystem::path& program, const std::vector<std::string>& args) {
    State& s = *state_;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, s.errorChildEnd, 2);
    for (std::size_t i = 0; i < s.childEnds.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, s.childEnds[i], 3 + static_cast<int>(i));
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A process group of its own: Ctrl+C in the terminal is for the show, which then ends the
    // child itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = ::posix_spawn(&s.pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copies of the child's ends whether or not the spawn worked, so once
    // the child ends writes fail with EPIPE and the error pipe reaches end of file.
    for (int& fd : s.childEnds) ::close(fd), fd = -1;
    ::close(s.errorChildEnd), s.errorChildEnd = -1;
    if (spawned != 0) {
        s.pid = -1;
        throw std::system_error(spawned, std::generic_category(), "cannot start " + program.string());
    }
    // A write to a pipe whose reader has gone must fail with EPIPE, not end this process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The old action is restored by wait, and only when it was saved here.
    s.pipeSignalSet = ::sigaction(SIGPIPE, &ignore, &s.oldPipe) == 0;
    // The thread holds State by reference; State lives behind state_, so its address holds while
    // this Child does.
    s.errorReader = std::thread([&s] { s.readErrors(); });
}

bool Child::write(int input, const void* data, std::size_t size, std::error_code& ec) {
    // at() throws for an input number that was never created; after closeInput the descriptor is
    // -1 and the write fails with EBADF.
    const int fd = state_->inputs.at(static_cast<std::size_t>(input));
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // A pipe write may take fewer bytes than asked; the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec.assign(errno, std::generic_category());
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Child::closeInput(int input) {
    int& fd = state_->inputs.at(static_cast<std::size_t>(input));
    if (fd >= 0) ::close(fd), fd = -1;
}

std::string Child::errorOutput() const {
    std::lock_guard lock(state_->errorMutex);
    return state_->errorText;
}

bool Child::wait() {
    State& s = *state_;
    bool ok = false;
    if (s.pid > 0) {
        int status = 0;
        while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Only a normal exit with code 0 counts; a child ended by kill reports false.
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        s.pid = -1;
    }
    // Joined after the reap: the child has ended, so the reader meets end of file unless something
    // it started still holds the pipe.
    if (s.errorReader.joinable()) s.errorReader.join();
    if (s.errors >= 0) ::close(s.errors), s.errors = -1;
    if (s.pipeSignalSet) ::sigaction(SIGPIPE, &s.oldPipe, nullptr), s.pipeSignalSet = false;
    return ok;
}

void Child::kill() {
    if (state_->pid > 0) ::kill(state_->pid, SIGKILL);
}

}  // namespace app::os
