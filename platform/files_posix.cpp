// Files on POSIX systems: paths are bytes, so std::fopen takes them as they are. The program's own
// path is what the system tells (files_linux.cpp), else found from the name it was started by.
#include "platform/files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/files_posix.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path gStartedAs;  // the program's path found from argv[0] at the start

fs::path resolved(const fs::path& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    fs::path result(real);
    std::free(real);
    return result;
}

}  // namespace

fs::path posix::programPathFromName(const std::string& name, const std::string& searchPath) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return resolved(name);
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        const std::string dir = searchPath.substr(start, end - start);
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return resolved(candidate);
        start = end + 1;
    }
    return {};
}

std::FILE* openFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

void rememberProgramName(const char* name) {
    const char* path = std::getenv("PATH");
    gStartedAs = posix::programPathFromName(name ? name : "", path ? path : "");
}

fs::path programDir() {
    if (const auto self = posix::runningProgramPath()) return self->parent_path();
    if (!gStartedAs.empty()) return gStartedAs.parent_path();
    std::error_code ec;
    return fs::current_path(ec);
}

fs::path userCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache";
    return {};
}

}  // namespace platform
