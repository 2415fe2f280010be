#pragma once
// The pieces of os_posix.cpp that one system does with a call of its own: Linux's in os_linux.cpp,
// every other POSIX system's fallback in os_nonlinux.cpp (CMake picks one). The tests reach both
// ways of a no-replace move through this header.
#include <filesystem>
#include <optional>

namespace app::posix {

// Renames `from` to `to` in one step that refuses a taken name, where the system has such a call
// (Linux: renameat2 with RENAME_NOREPLACE): true when moved, false with errno set when not (EEXIST:
// the name is taken). Nothing when this system or this file system has no such call.
std::optional<bool> renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// The same with POSIX calls alone: a hard link under the new name (link refuses a taken name), then
// the old name unlinked. Where the file system has no hard links, a rename after a check that the
// name is free (a race there costs the caller one more try).
bool linkNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace app::posix
