// Files on Windows: paths are UTF-16, and std::fopen would read a narrow name in the ANSI code
// page, which cannot spell most names; _wfopen takes the path as it is stored. The program's own
// path comes from the module file name, as long as it needs to be.
#include "platform/files.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));  // ASCII letters
    return ::_wfopen(path.c_str(), wideMode.c_str());
}

void rememberProgramName(const char*) {}  // the module file name tells

std::filesystem::path programDir() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) {
            std::error_code ec;
            return std::filesystem::current_path(ec);
        }
        if (n < name.size()) {
            name.resize(n);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);  // cut short: try again with more room
    }
}

std::filesystem::path userCacheDir() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local) return {};
    return std::filesystem::path(local);
}

}  // namespace platform
