/*
 * Maps a bare data-file name to a path. An override set for that name wins outright. Otherwise
 * each search directory is tried in the order it was added, starting with "." unless the list was
 * cleared.
 */
#include "platform/files.h"

#include <system_error>

namespace platform {

std::filesystem::path DataFiles::resolve(const std::string& name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    for (const auto& dir : dirs_) {
        std::error_code ec;
        auto candidate = dir / name;
        // The error_code form keeps a missing or unreadable directory from throwing; that
        // candidate just counts as not found.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return name;
}

std::vector<std::filesystem::path> DataFiles::candidates(const std::string& name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return {it->second};
    std::vector<std::filesystem::path> paths;
    for (const auto& dir : dirs_) paths.push_back(dir / name);
    return paths;
}

}  // namespace platform
