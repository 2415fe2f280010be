// Files on POSIX systems: paths are bytes, so std::fopen takes them as they are; the program's own
// path is the link /proc/self/exe (Linux).
#include "platform/files.h"

#include <system_error>

namespace platform {

std::FILE* openFile(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::filesystem::path programDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

}  // namespace platform
