// What only Linux offers to files_posix.cpp.
#include <system_error>

#include "platform/files_posix.h"

namespace platform::posix {

std::optional<std::filesystem::path> runningProgramPath() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self;
}

}  // namespace platform::posix
