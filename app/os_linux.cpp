// What only Linux offers to os_posix.cpp.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "app/os_posix.h"

namespace app::posix {

std::optional<bool> renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) return std::nullopt;  // a kernel or file system without it
    return false;
}

}  // namespace app::posix
