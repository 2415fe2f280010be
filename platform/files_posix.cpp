// Opening files on POSIX systems: paths are bytes, so std::fopen takes them as they are.
#include "platform/files.h"

namespace platform {

std::FILE* openFile(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace platform
