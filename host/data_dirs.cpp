/*
 * Lists the folders searched for the bundled data files and builds the not-found message;
 * lexically_normal folds the `..` step out of the path without touching the disk.
 */
#include "host/data_dirs.h"

namespace app {

std::vector<std::filesystem::path> bundledDataDirs(const std::filesystem::path& programDir) {
    return {programDir, (programDir / ".." / "share" / "demo33").lexically_normal()};
}

std::string notFoundMessage(const std::string& what, const std::vector<std::filesystem::path>& lookedIn) {
    std::string message = what + " not found (looked in ";
    for (std::size_t i = 0; i < lookedIn.size(); ++i) {
        if (i > 0) message += ", ";
        message += lookedIn[i].string();
    }
    return message + ")";
}

}  // namespace app
