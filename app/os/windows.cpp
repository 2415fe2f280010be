// The host's operating-system edge on Windows (see app/os/os.h). Every call that takes text uses
// the wide (UTF-16) form of the Windows API; the host's strings are UTF-8. Links shell32 (the
// wide command line) and winmm (the timer resolution).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <timeapi.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <thread>
#include <utility>

#include "app/os/os.h"

namespace app::os {

namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call, with no output buffer, returns the
// length in wide characters, and the second fills a string of exactly that length. Empty text
// returns at once because a zero length makes the call fail. A failing conversion yields n = 0 and
// so an empty result.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The reverse of wide(), with the same two passes. The first call sizes the UTF-8 output in bytes
// and the second fills it.
std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// GetLastError is read here, so this must be called right after the failing API call, before any
// other call can overwrite the thread's last error.
std::system_error lastError(const std::string& what) {
    return {static_cast<int>(::GetLastError()), std::system_category(), what};
}

// Zero means the console's output code page was left alone, and restoreConsole then does nothing.
UINT gOldOutputCodePage = 0;

void restoreConsole() {
    if (gOldOutputCodePage != 0) ::SetConsoleOutputCP(gOldOutputCodePage);
}

}  // namespace

std::vector<std::string> startProcess(int argc, char** argv) {
    // The closing line and the messages are UTF-8: the console shows them as such.
    if (const UINT old = ::GetConsoleOutputCP(); old != 0 && old != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        // The old page is saved only when the switch to UTF-8 succeeded, so the exit hook restores
        // only what was changed.
        gOldOutputCodePage = old;
        std::atexit(restoreConsole);
    }
    // The recorder's progress line redraws itself with "\r" and "ESC [K".
    const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    // GetConsoleMode fails when error output goes to a file or pipe. The mode is then left as is,
    // and the escape sequences pass through as bytes.
    if (DWORD mode = 0; ::GetConsoleMode(errors, &mode))
        ::SetConsoleMode(errors, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    // Sleeps last what they ask for to the millisecond (the pacer's), not to the 15.6 ms tick.
    ::timeBeginPeriod(1);
    // The arguments as typed, whatever the ANSI code page can hold.
    int count = 0;
    // CommandLineToArgvW returns one block freed with LocalFree. Each argument is copied out as
    // UTF-8 before the block is released.
    if (LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(narrow(args[i]));
        ::LocalFree(args);
        return out;
    }
    // This is reached only when the wide command line cannot be parsed. The narrow argv, in the
    // ANSI code page, is used instead.
    return {argv, argv + argc};
}

std::filesystem::path pathFromUtf8(const std::string& text) { return std::filesystem::path(wide(text)); }
std::string utf8(const std::filesystem::path& path) { return narrow(path.wstring()); }

std::filesystem::path programDir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the buffer size when it truncates. For example, a
        // 300-character path in a 260-character buffer gives n = 260, the buffer grows to 520, and
        // the next call gives n = 300 < 520.
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n)).parent_path();
        buffer.resize(buffer.size() * 2);  // cut short: try again with more room
    }
    std::error_code ec;
    // Reached when GetModuleFileNameW fails. The current directory stands in, or an empty path if
    // that fails too.
    return std::filesystem::current_path(ec);
}

bool errorsAreATerminal() {
    // _isatty() also says yes for the NUL device; a console answers GetConsoleMode.
    DWORD mode = 0;
    // False for a file, a pipe or NUL on standard error.
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::uint64_t peakResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // Returns the peak working set in bytes, or 0 when the query fails.
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

unsigned long processId() { return ::GetCurrentProcessId(); }

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name, atomically.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)) {
        ec.clear();
        return true;
    }
    const DWORD error = ::GetLastError();
    // Both "exists" codes become the portable errc::file_exists, so callers test one value. Other
    // errors keep their Windows code in system_category.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        ec = std::make_error_code(std::errc::file_exists);
    else
        ec.assign(static_cast<int>(error), std::system_category());
    return false;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Points to the caller's flag. The console runs control handlers on a thread of its own, so this
// and the counters below are atomics.
std::atomic<std::atomic<bool>*> gFlag{nullptr};
// Counts Ctrl+C and Ctrl+Break since the last QuitRequests was constructed.
std::atomic<int> gRequests{0};
std::atomic<bool> gLeft{false};  // set when the QuitRequests that the console waits for is gone

// Returning TRUE marks the event handled, so the default handler does not end the process.
// Returning FALSE passes the event on.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // fetch_add returns the previous count. On the first press it is 0 and the flag is raised;
        // on a second press it is 1, and the process exits at once with kInterruptedExitCode.
        if (gRequests.fetch_add(1) > 0) ::ExitProcess(kInterruptedExitCode);
        if (auto* flag = gFlag.load()) flag->store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns (Windows allows about five seconds): the show gets
        // the time to run its abort path, which restores what it changed and closes its files.
        if (auto* flag = gFlag.load()) flag->store(true);
        // Polls every 20 ms for at most 4000 ms (200 polls), inside the system's limit. It stops
        // early once the destructor sets gLeft.
        for (int waited = 0; waited < 4000 && !gLeft.load(); waited += 20) ::Sleep(20);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// The globals are process-wide, so one instance is meant to live at a time; a second would take
// over the flag. The counters are reset and the flag pointer is stored before the handler is
// registered.
QuitRequests::QuitRequests(std::atomic<bool>& flag) {
    gFlag = &flag;
    gRequests = 0;
    gLeft = false;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// Unregisters first, then clears the flag pointer. Setting gLeft releases a handler still waiting
// in its close-event loop.
QuitRequests::~QuitRequests() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    gFlag = nullptr;
    gLeft = true;
}

// ---------------------------------------------------------------------------------------------

std::filesystem::path findProgram(const std::string& program) {
    namespace fs = std::filesystem;
    // When the name already has an extension, the single empty ending tries it exactly as given.
    std::vector<std::wstring> endings = {L""};
    if (fs::path(program).extension().empty()) {
        endings.clear();
        const wchar_t* pathext = ::_wgetenv(L"PATHEXT");
        // Falls back to the usual list when PATHEXT is unset or empty.
        std::wstring list = pathext && *pathext ? pathext : L".COM;.EXE;.BAT;.CMD";
        // Using <= lets the last item after the final ';' be read. Empty items are skipped, so
        // ".COM;.EXE;" yields ".COM" and ".EXE".
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(L';', start);
            if (end == std::wstring::npos) end = list.size();
            if (end > start) endings.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    // The program's own directory is searched before any PATH entry.
    std::vector<fs::path> dirs = {programDir()};
    if (const wchar_t* path = ::_wgetenv(L"PATH")) {
        const std::wstring list = path;
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(L';', start);
            if (end == std::wstring::npos) end = list.size();
            std::wstring dir = list.substr(start, end - start);
            // PATH entries may be written in double quotes; the quotes are removed before use.
            if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
            if (!dir.empty()) dirs.emplace_back(dir);
            start = end + 1;
        }
    }
    // Only programs the process API starts directly: a .bat or .cmd needs cmd.exe.
    for (const auto& dir : dirs)
        for (const auto& ending : endings) {
            // Case-insensitive, so ".EXE" from PATHEXT passes. The empty ending, used when the
            // name has an extension, is always tried.
            if (!ending.empty() && _wcsicmp(ending.c_str(), L".exe") != 0 && _wcsicmp(ending.c_str(), L".com") != 0)
                continue;
            const fs::path candidate = dir / (wide(program) + ending);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    // An empty path means not found.
    return {};
}

namespace {

// One argument as the C runtime's command-line parser reads it back (CommandLineToArgvW rules):
// quotes around it when needed, backslashes doubled only before a quote.
std::wstring quoteArgument(const std::wstring& arg) {
    // An argument without blanks or quotes passes unchanged. An empty one falls through and
    // becomes "" so the child still sees it.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') ++it, ++backslashes;
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Each backslash is doubled and one more escapes the quote. For example, a\"b becomes
            // "a\\\"b".
            out.append(backslashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(backslashes, L'\\');
            out.push_back(*it);
        }
    }
    out.push_back(L'"');
    return out;
}

// A move-only owner of a Windows handle that closes it on destruction or reset. valid() treats
// both INVALID_HANDLE_VALUE and null as empty, since CreateEventW returns null on failure while
// pipe and file creation return INVALID_HANDLE_VALUE.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(Handle&& other) noexcept : h(std::exchange(other.h, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&&) = delete;
    ~Handle() { close(); }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    void close() {
        if (valid()) ::CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    void reset(HANDLE handle) {
        close();
        h = handle;
    }
};

// Waits for an overlapped operation on `pipe`, giving up when `process` ends first.
bool finishOverlapped(HANDLE pipe, OVERLAPPED& ov, HANDLE process, DWORD& done) {
    const HANDLE both[2] = {ov.hEvent, process};
    // Without a process handle, only the I/O event is waited for.
    const DWORD which = ::WaitForMultipleObjects(process != nullptr ? 2 : 1, both, FALSE, INFINITE);
    // The process ended or the wait failed. The I/O is cancelled, and the blocking
    // GetOverlappedResult waits for the cancellation to finish so the caller's OVERLAPPED is no
    // longer in use when this returns.
    if (which != WAIT_OBJECT_0) {
        ::CancelIoEx(pipe, &ov);
        ::GetOverlappedResult(pipe, &ov, &done, TRUE);
        ::SetLastError(ERROR_BROKEN_PIPE);
        return false;
    }
    return ::GetOverlappedResult(pipe, &ov, &done, FALSE) != 0;
}

}  // namespace

// The inputs are named pipes the child opens by name, created for writing only and overlapped,
// so that waiting for the child to open or read one also notices when it has ended instead.
struct Child::State {
    std::vector<std::wstring> names;
    std::vector<Handle> inputs;
    std::vector<Handle> events;
    // Records which pipes the child has already opened, so ConnectNamedPipe runs only once per
    // pipe.
    std::vector<bool> connected;
    Handle process;
    Handle errors;  // read end of the child's error output

    // Drains the child's error output so the child never blocks on a full pipe.
    std::thread errorReader;
    mutable std::mutex errorMutex;
    std::string errorText;

    void readErrors() {
        char buf[1024];
        DWORD n = 0;
        // Blocks until every write end is closed. The parent's copy is closed when start()
        // returns, so this ends when the child exits.
        while (::ReadFile(errors.h, buf, sizeof buf, &n, nullptr) && n > 0) {
            std::lock_guard lock(errorMutex);
            errorText.append(buf, n);
            // Keeps only the last 8192 bytes. For example, 8000 held plus 1024 read gives 9024,
            // and the first 832 bytes are dropped.
            if (errorText.size() > 8192) errorText.erase(0, errorText.size() - 8192);
        }
    }

    bool connect(std::size_t i) {
        if (connected[i]) return true;
        OVERLAPPED ov{};
        ov.hEvent = events[i].h;
        if (::ConnectNamedPipe(inputs[i].h, &ov)) return connected[i] = true;
        const DWORD error = ::GetLastError();
        // The child opened the pipe between its creation and this call, which counts as connected.
        if (error == ERROR_PIPE_CONNECTED) return connected[i] = true;
        if (error != ERROR_IO_PENDING) return false;
        DWORD done = 0;
        // Before start() there is no process, and the wait is for the connection alone.
        return connected[i] = finishOverlapped(inputs[i].h, ov, process.valid() ? process.h : nullptr, done);
    }
};

Child::Child(int inputs) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // Shared by every Child in the process. Together with the process id and the input index, it
    // keeps each pipe name distinct.
    static std::atomic<unsigned> serial{0};
    for (int i = 0; i < inputs; ++i) {
        std::wstring name = L"\\\\.\\pipe\\demo33-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(serial.fetch_add(1)) + L"-" + std::to_wstring(i);
        // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name already exists. The pipe
        // allows one instance with a 1 MiB output buffer.
        HANDLE pipe = ::CreateNamedPipeW(name.c_str(),
                                         PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                         PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                         1 << 20, 0, 0, nullptr);
        // Pipes made in earlier iterations are already in state_, which is destroyed along with
        // its handles when the constructor throws.
        if (pipe == INVALID_HANDLE_VALUE) throw lastError("cannot create a pipe");
        s.names.push_back(std::move(name));
        s.inputs.emplace_back(pipe);
        s.events.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        s.connected.push_back(false);
    }
}

// Kill comes before wait; otherwise wait could block forever on a child still running. Wait joins
// the reader thread and closes the handles.
Child::~Child() {
    kill();
    wait();
}

// at() throws std::out_of_range for an input index that was never created.
std::string Child::inputName(int input) const { return narrow(state_->names.at(static_cast<std::size_t>(input))); }

void Child::start(const std::filesystem::path& program, const std::vector<std::string>& args) {
    State& s = *state_;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errorRead = nullptr, errorWrite = nullptr;
    // Both ends are created inheritable. The read end is then made non-inheritable so that only
    // the write end reaches the child.
    if (!::CreatePipe(&errorRead, &errorWrite, &inherit, 0)) throw lastError("cannot create a pipe");
    s.errors.reset(errorRead);
    // Owns the parent's copy of the write end and closes it when start() returns, so readErrors
    // sees end of file once the child exits.
    Handle childErrors(errorWrite);
    ::SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr));

    // Only these handles reach the child, even while other threads create inheritable ones.
    HANDLE handles[2] = {nul.h, childErrors.h};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) throw lastError("cannot start " + utf8(program));
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.h;
    startup.StartupInfo.hStdOutput = nul.h;
    startup.StartupInfo.hStdError = childErrors.h;
    startup.lpAttributeList = attributes;

    // The command line holds args alone, so args[0] is what the child reads as its first argument.
    // The program parameter names the file that runs.
    std::wstring commandLine;
    for (const auto& arg : args) {
        if (!commandLine.empty()) commandLine.push_back(L' ');
        commandLine += quoteArgument(wide(arg));
    }
    PROCESS_INFORMATION info{};
    // A process group of its own: Ctrl+C in the console is for the show, which then ends the child.
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                                              EXTENDED_STARTUPINFO_PRESENT,
                                          nullptr, nullptr, &startup.StartupInfo, &info);
    // Read before DeleteProcThreadAttributeList can change the thread's last error.
    const DWORD error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
        // Closes the read end. The write end and NUL close through their Handle destructors.
        s.errors.close();
        throw std::system_error(static_cast<int>(error), std::system_category(), "cannot start " + utf8(program));
    }
    ::CloseHandle(info.hThread);
    s.process.reset(info.hProcess);
    // The thread holds a reference to State. That stays valid because wait(), also run by the
    // destructor, joins the thread before state_ goes away.
    s.errorReader = std::thread([&s] { s.readErrors(); });
}

bool Child::write(int input, const void* data, std::size_t size, std::error_code& ec) {
    State& s = *state_;
    const auto i = static_cast<std::size_t>(input);
    // The first write to an input blocks until the child opens that pipe or ends.
    if (!s.connect(i)) {
        ec.assign(static_cast<int>(::GetLastError()), std::system_category());
        return false;
    }
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED ov{};
        ov.hEvent = s.events[i].h;
        // Writes at most 1 MiB per call, the size of the pipe buffer, and always fits a DWORD. For
        // example, 3 MiB takes three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        DWORD done = 0;
        if (!::WriteFile(s.inputs[i].h, p, chunk, &done, &ov)) {
            if (::GetLastError() != ERROR_IO_PENDING ||
                !finishOverlapped(s.inputs[i].h, ov, s.process.valid() ? s.process.h : nullptr, done)) {
                ec.assign(static_cast<int>(::GetLastError()), std::system_category());
                return false;
            }
        }
        // done holds the bytes written, whether the call completed at once or through
        // finishOverlapped.
        p += done;
        size -= done;
    }
    return true;
}

void Child::closeInput(int input) {
    State& s = *state_;
    const auto i = static_cast<std::size_t>(input);
    // A second call, or a call after wait(), returns here.
    if (!s.inputs.at(i).valid()) return;
    // FlushFileBuffers waits until the child has read everything. It is skipped for a pipe the
    // child never opened, where no reader would drain it.
    if (s.connected[i]) ::FlushFileBuffers(s.inputs[i].h);  // the child reads all before end of file
    s.inputs[i].close();
}

std::string Child::errorOutput() const {
    // The reader thread appends under the same mutex, so the text is copied under the lock.
    std::lock_guard lock(state_->errorMutex);
    return state_->errorText;
}

bool Child::wait() {
    State& s = *state_;
    bool ok = false;
    if (s.process.valid()) {
        ::WaitForSingleObject(s.process.h, INFINITE);
        // Stays 1 if GetExitCodeProcess fails, and ok also requires that call to succeed; only
        // exit code 0 counts as success. A second call finds no process and returns false.
        DWORD code = 1;
        ok = ::GetExitCodeProcess(s.process.h, &code) && code == 0;
        s.process.close();
    }
    if (s.errorReader.joinable()) s.errorReader.join();
    s.errors.close();
    for (auto& input : s.inputs) input.close();
    return ok;
}

void Child::kill() {
    // Ends the child with exit code 1. Does nothing before start() or after wait().
    if (state_->process.valid()) ::TerminateProcess(state_->process.h, 1);
}

}  // namespace app::os
