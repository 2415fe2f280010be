#include "support/test_system.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <cstdlib>
#include <filesystem>
#include <tlhelp32.h>
#else
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace testsupport {

#ifdef _WIN32

void setEnv(const std::string& name, const std::string& value) {
    const auto wide = [](const std::string& s) { return std::filesystem::path(std::u8string(s.begin(), s.end())); };
    ::_wputenv_s(wide(name).c_str(), wide(value).c_str());
}

// The parent may be gone (a process does not wait for its children there): the first other
// process the system lists, a service started before the tests.
unsigned long anotherRunningProcess() {
    unsigned long found = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != ::GetCurrentProcessId()) found = entry.th32ProcessID;
    ::CloseHandle(snapshot);
    return found;
}

bool sendTerminateToSelf() { return false; }

#else

void setEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

unsigned long anotherRunningProcess() { return static_cast<unsigned long>(::getppid()); }  // waits for this test

bool sendTerminateToSelf() { return ::kill(::getpid(), SIGTERM) == 0; }

#endif

}  // namespace testsupport
