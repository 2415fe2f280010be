// Opening files on Windows: paths are UTF-16, and std::fopen would read a narrow name in the
// ANSI code page, which cannot spell most names; _wfopen takes the path as it is stored.
#include <string>

#include "platform/files.h"

namespace platform {

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));  // ASCII letters
    return ::_wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace platform
