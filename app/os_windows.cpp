// What the front ends ask of Windows: the arguments and console output in UTF-8, the timer
// resolution, console detection, memory figures, processes, free space, and quieting library chatter.
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <psapi.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/os.h"

namespace app {

namespace {

std::string toUtf8(const wchar_t* text) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    // argv is in the ANSI code page, which cannot spell most names: the wide command line can.
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(toUtf8(wide[i]));
        ::LocalFree(wide);
        if (count == argc) return out;
    }
    return {argv, argv + argc};
}

void prepareProcess() {
    ::SetConsoleOutputCP(CP_UTF8);
    // Sleeps for the refresh schedule are a few milliseconds: the default tick of 15.6 ms would
    // make every one of them late. The system restores the tick when the process ends.
    ::timeBeginPeriod(1);
}

bool errorsAreTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::optional<std::uint64_t> peakResidentMegabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return std::nullopt;
    return (static_cast<std::uint64_t>(counters.PeakWorkingSetSize) + (1u << 19)) >> 20;
}

std::uint64_t currentProcessId() { return ::GetCurrentProcessId(); }

bool processRunning(std::uint64_t pid) {
    if (pid == 0 || pid > 0xFFFFFFFFu) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

std::optional<std::uint64_t> freeBytes(const std::filesystem::path& path) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                              ? EACCES
                                                                        : EIO;
    return false;
}

QuietErrors::QuietErrors() {
    std::fflush(stderr);
    saved_ = ::_dup(2);
    const int null = ::_open("NUL", _O_WRONLY);
    if (saved_ < 0 || null < 0 || ::_dup2(null, 2) < 0) {
        if (saved_ >= 0) ::_close(saved_);
        saved_ = -1;
    }
    if (null >= 0) ::_close(null);
}

QuietErrors::~QuietErrors() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::_dup2(saved_, 2);
    ::_close(saved_);
}

}  // namespace app
