/*
 * Answers the host's process and file questions with POSIX calls: the arguments as given, terminal
 * and process checks, peak memory, free space, a move that refuses a taken name, and a scoped
 * silencing of standard error. moveNoReplace tries the system's one-step rename and falls back to
 * link-then-unlink from os_posix.h.
 */
#include "app/os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "app/os_posix.h"

namespace app {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

void prepareProcess() {}

bool errorsAreTerminal() { return ::isatty(STDERR_FILENO) != 0; }

// getrusage's ru_maxrss counts kilobytes on Linux and the BSDs, bytes on macOS.
#if defined(__APPLE__)
constexpr std::uint64_t kMaxRssUnitBytes = 1;
#else
constexpr std::uint64_t kMaxRssUnitBytes = 1024;
#endif

std::optional<std::uint64_t> peakResidentMegabytes() {
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss <= 0) return std::nullopt;
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    // Rounds to the nearest megabyte. For example, 1536 KB on Linux gives (1572864 + 524288) /
    // 1048576 = 2.
    return (static_cast<std::uint64_t>(usage.ru_maxrss) * kMaxRssUnitBytes + kMegabyte / 2) / kMegabyte;
}

std::uint64_t currentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

bool processRunning(std::uint64_t pid) {
    if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
    // Signal 0 only checks that the process exists. EPERM means it exists but belongs to another
    // user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::optional<std::uint64_t> freeBytes(const std::filesystem::path& path) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // f_bavail counts the blocks available to unprivileged users, in units of f_frsize.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool posix::linkNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        // After link, both names exist. Unlinking the old name completes the move.
        if (::unlink(from.c_str()) == 0) return true;
        const int cause = errno;
        ::unlink(to.c_str());  // the move did not happen: the file keeps its one old name
        errno = cause;
        return false;
    }
    // EEXIST and the like end it here; a file system without hard links goes on to a rename.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    std::error_code ec;
    if (std::filesystem::exists(to, ec) || std::filesystem::is_symlink(to, ec)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // An empty result means no one-step call exists here, so the move falls back to the link way.
    if (const auto moved = posix::renameNoReplace(from, to)) return *moved;
    return posix::linkNoReplace(from, to);
}

QuietErrors::QuietErrors() {
    // Flushes first so text already buffered reaches the old standard error.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If any step fails, saved_ becomes -1, standard error stays where it was, and the destructor
    // does nothing.
    if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
    }
    if (null >= 0) ::close(null);
}

QuietErrors::~QuietErrors() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

}  // namespace app
