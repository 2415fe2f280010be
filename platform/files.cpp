#include "platform/files.h"

#include <system_error>

namespace platform {

std::filesystem::path DataFiles::resolve(const std::string& name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    for (const auto& dir : dirs_) {
        std::error_code ec;
        auto candidate = dir / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return name;
}

}  // namespace platform
