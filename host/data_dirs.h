#pragma once
// Where the bundled data files ("data.dat", "piisli.s3m") live for a program in a given folder,
// and the message that names every place looked in when one of them is nowhere.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The folders that may hold the bundled data files of a program in `programDir`, in the order
// they are searched: the program's own folder (the build tree writes the files there), then
// `../share/demo33` beside it (an installed program: `P/bin/demo33` reads `P/share/demo33/`).
// The second is given in its plain form (`/usr/share/demo33`, not `/usr/bin/../share/demo33`).
std::vector<std::filesystem::path> bundledDataDirs(const std::filesystem::path& programDir);

// "<what> not found (looked in A, B, C)", with every path in `lookedIn`, in order.
std::string notFoundMessage(const std::string& what, const std::vector<std::filesystem::path>& lookedIn);

}  // namespace app
