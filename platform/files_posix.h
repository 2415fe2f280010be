#pragma once
// The pieces of files_posix.cpp that differ between POSIX systems (files_linux.cpp, and
// files_nonlinux.cpp for the others; CMake picks one), and its search for the program by the name
// it was started by, which the tests reach through this header.
#include <filesystem>
#include <optional>
#include <string>

namespace platform::posix {

// The running program's own path as the system tells it (Linux: the link /proc/self/exe). Nothing
// where the system does not tell.
std::optional<std::filesystem::path> runningProgramPath();

// The program's path from the name it was started by (argv[0]), found as a shell found it: a name
// with a slash is a path (relative to the current folder), a bare name the first executable file of
// that name in the folders of `searchPath` (PATH's colon-separated list; an empty entry is the
// current folder). Absolute, with symbolic links resolved; empty when nothing is found.
std::filesystem::path programPathFromName(const std::string& name, const std::string& searchPath);

}  // namespace platform::posix
