// POSIX systems other than Linux: os_posix.cpp's portable ways serve alone.
#include "app/os_posix.h"

namespace app::posix {

std::optional<bool> renameNoReplace(const std::filesystem::path&, const std::filesystem::path&) { return std::nullopt; }

}  // namespace app::posix
