// ffmpeg as a child process on Windows: the frames and the audio go through two named pipes that
// ffmpeg opens as its inputs, its error output through an anonymous pipe. The pipes are written
// with overlapped I/O, so every wait can look every tenth of a second at why it might never end.
#include "app/record/ffmpeg_process.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "app/record/ffmpeg_child.h"
#include "app/record/frame_sink.h"
#include "host/utf8_path.h"
#include "platform/files.h"

namespace app {

namespace fs = std::filesystem;

const char* const kWhereProgramsAreFound = "beside demo33.exe or on PATH";
const char* const kHowToGetFfmpeg = "put ffmpeg.exe beside demo33.exe or in a folder on PATH";

fs::path findProgram(const std::string& program) {
    fs::path name = program;
    if (!name.has_extension()) name += ".exe";
    std::vector<fs::path> dirs = {platform::programDir()};
    if (const wchar_t* path = ::_wgetenv(L"PATH")) {
        const std::wstring list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(L';', start);
            if (end == std::wstring::npos) end = list.size();
            std::wstring dir = list.substr(start, end - start);
            if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
            if (!dir.empty()) dirs.emplace_back(dir);
            start = end + 1;
        }
    }
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        const fs::path candidate = dir / name;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

namespace {

using Clock = FfmpegChild::Clock;
constexpr DWORD kLookMs = static_cast<DWORD>(FfmpegChild::kLook.count());

std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out;
    if (n > 0 && text) {
        std::wstring wide(text, n);
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) wide.pop_back();
        out = fs::path(wide).string();
    }
    if (text) ::LocalFree(text);
    return out.empty() ? "system error " + std::to_string(error) : out;
}

// One argument of a command line, quoted so that the program's start-up code splits it back
// exactly: backslashes are literal except before a quote.
std::wstring quoted(const std::wstring& arg) {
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
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

// The server end of a named pipe ffmpeg opens as one of its inputs, written with overlapped I/O.
struct OutboundPipe {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    std::wstring name;
    bool connected = false;

    ~OutboundPipe() { close(); }

    // A name no other program can have taken first: FILE_FLAG_FIRST_PIPE_INSTANCE fails when one
    // has, and the name carries this process and a random part.
    bool create(const std::wstring& role, std::mt19937_64& random) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            name = L"\\\\.\\pipe\\demo33-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                   std::to_wstring(random()) + L"-" + role;
            pipe = ::CreateNamedPipeW(
                name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 20, 0, 0, nullptr);
            if (pipe != INVALID_HANDLE_VALUE) break;
            if (::GetLastError() != ERROR_ACCESS_DENIED && ::GetLastError() != ERROR_PIPE_BUSY) return false;
        }
        if (pipe == INVALID_HANDLE_VALUE) return false;
        event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return event != nullptr;
    }

    void close() {
        if (pipe != INVALID_HANDLE_VALUE) ::CloseHandle(pipe), pipe = INVALID_HANDLE_VALUE;
        if (event) ::CloseHandle(event), event = nullptr;
    }
};

}  // namespace

struct FfmpegProcess::Impl : FfmpegChild {
    using FfmpegChild::FfmpegChild;

    PROCESS_INFORMATION child{};
    bool started = false;
    OutboundPipe video;
    OutboundPipe audio;
    HANDLE errors = nullptr;       // our end of ffmpeg's error output
    HANDLE errorsChild = nullptr;  // ffmpeg's end, until it has started

    std::mutex exitMutex;
    bool exited = false;
    DWORD exitCode = 0;

    bool reaped() override {
        std::lock_guard lock(exitMutex);
        if (!exited && started && ::WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) {
            exited = true;
            ::GetExitCodeProcess(child.hProcess, &exitCode);
        }
        return exited;
    }

    // Waits for an overlapped operation on `pipe` to complete, looking at why it might never.
    // Empty with the bytes moved, or why it ended.
    std::string finish(OutboundPipe& pipe, OVERLAPPED& op, Clock::time_point progress, DWORD& moved) {
        for (;;) {
            if (::WaitForSingleObject(pipe.event, kLookMs) == WAIT_OBJECT_0) break;
            if (auto why = whyEnd(progress); !why.empty()) {
                ::CancelIoEx(pipe.pipe, &op);
                ::GetOverlappedResult(pipe.pipe, &op, &moved, TRUE);
                return why;
            }
        }
        if (!::GetOverlappedResult(pipe.pipe, &op, &moved, FALSE)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
                return stopped();
            return systemMessage(error);
        }
        return {};
    }

    // Waits until ffmpeg has opened the pipe (it opens its inputs one after the other).
    std::string connect(OutboundPipe& pipe) {
        if (pipe.connected) return {};
        OVERLAPPED op{};
        op.hEvent = pipe.event;
        ::ResetEvent(pipe.event);
        if (!::ConnectNamedPipe(pipe.pipe, &op)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_IO_PENDING) {
                DWORD ignored = 0;
                if (auto why = finish(pipe, op, Clock::now(), ignored); !why.empty()) return why;
            } else if (error != ERROR_PIPE_CONNECTED) {
                return systemMessage(error);
            }
        }
        pipe.connected = true;
        return {};
    }

    std::string writeAll(OutboundPipe& pipe, const void* data, std::size_t size) {
        if (pipe.pipe == INVALID_HANDLE_VALUE) return "the pipe to ffmpeg is closed";
        if (auto why = connect(pipe); !why.empty()) return why;
        const auto* p = static_cast<const char*>(data);
        auto progress = Clock::now();
        while (size > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 16));
            OVERLAPPED op{};
            op.hEvent = pipe.event;
            ::ResetEvent(pipe.event);
            DWORD written = 0;
            if (!::WriteFile(pipe.pipe, p, chunk, nullptr, &op)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_IO_PENDING) {
                    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return stopped();
                    return systemMessage(error);
                }
            }
            if (auto why = finish(pipe, op, progress, written); !why.empty()) return why;
            p += written;
            size -= written;
            if (written > 0) progress = Clock::now();
        }
        return {};
    }

    // Some of ffmpeg's error output: the bytes read, 0 for none yet, -1 once it has ended (an
    // anonymous pipe cannot be waited on with a time limit, so it is looked at every 10 ms).
    std::ptrdiff_t readErrors(char* buffer, std::size_t size) {
        DWORD available = 0;
        if (!::PeekNamedPipe(errors, nullptr, 0, nullptr, &available, nullptr)) return -1;  // ffmpeg has gone
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return 0;
        }
        DWORD n = 0;
        const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(size));
        if (!::ReadFile(errors, buffer, wanted, &n, nullptr) || n == 0) return -1;
        return n;
    }
};

FfmpegProcess::FfmpegProcess(Watch watch) : impl_(std::make_unique<Impl>(std::move(watch))) {
    Impl& p = *impl_;
    std::mt19937_64 random(std::random_device{}());
    if (!p.video.create(L"video", random) || !p.audio.create(L"audio", random))
        throw RecordError("cannot start ffmpeg: cannot make a pipe: " + systemMessage(::GetLastError()));
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&p.errors, &p.errorsChild, &inherited, 0))
        throw RecordError("cannot start ffmpeg: cannot make a pipe: " + systemMessage(::GetLastError()));
    ::SetHandleInformation(p.errors, HANDLE_FLAG_INHERIT, 0);
    videoInput_ = fs::path(p.video.name).string();
    audioInput_ = fs::path(p.audio.name).string();
}

void FfmpegProcess::start(const fs::path& program, const std::vector<std::string>& args) {
    Impl& p = *impl_;
    std::wstring commandLine;
    for (const std::string& a : args) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoted(pathFromUtf8(a).native());
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nulIn =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    HANDLE nulOut =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);

    // ffmpeg inherits these three handles and no other the program happens to have open.
    HANDLE inherit[3] = {nulIn, nulOut, p.errorsChild};
    SIZE_T attributeBytes = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
    std::vector<char> attributeMemory(attributeBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeMemory.data());
    bool haveList = ::InitializeProcThreadAttributeList(attributes, 1, 0, &attributeBytes) &&
                    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit,
                                                sizeof inherit, nullptr, nullptr);

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = nulIn;
    info.StartupInfo.hStdOutput = nulOut;
    info.StartupInfo.hStdError = p.errorsChild;
    if (haveList) info.lpAttributeList = attributes;
    // No console of its own: Ctrl+C and a closed console are for the show, which then stops the
    // recording itself, and must not end ffmpeg behind its back.
    const DWORD flags =
        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (haveList ? EXTENDED_STARTUPINFO_PRESENT : DWORD{0});
    const BOOL ok = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                     nullptr, &info.StartupInfo, &p.child);
    const DWORD error = ::GetLastError();
    if (haveList) ::DeleteProcThreadAttributeList(attributes);
    for (HANDLE h : {nulIn, nulOut, p.errorsChild})
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    p.errorsChild = nullptr;
    if (!ok) throw RecordError("cannot start " + program.string() + ": " + systemMessage(error));
    ::CloseHandle(p.child.hThread);
    p.child.hThread = nullptr;
    p.started = true;

    p.startErrorReader([&p](char* buffer, std::size_t size) { return p.readErrors(buffer, size); });
    p.startAudioWriter([&p](const void* data, std::size_t size) { return p.writeAll(p.audio, data, size); },
                       [&p] { p.audio.close(); });
}

FfmpegProcess::~FfmpegProcess() {
    kill();
    std::string ignored;
    closeInputs(true, ignored);
    wait(ignored);
    Impl& p = *impl_;
    p.audio.close();
    if (p.errorsChild) ::CloseHandle(p.errorsChild);
}

bool FfmpegProcess::writeVideo(const std::uint8_t* data, std::size_t bytes, std::string& cause) {
    cause = impl_->writeAll(impl_->video, data, bytes);
    return cause.empty();
}

void FfmpegProcess::pushAudio(const std::int16_t* stereo, std::size_t frames) { impl_->pushAudio(stereo, frames); }

bool FfmpegProcess::closeInputs(bool dropAudio, std::string& cause) {
    Impl& p = *impl_;
    // What was written stays in the pipe for ffmpeg to read; closing our end ends its input there.
    p.video.close();
    cause = p.closeAudio(dropAudio);
    return cause.empty();
}

bool FfmpegProcess::wait(std::string& cause) {
    Impl& p = *impl_;
    cause.clear();
    if (p.started && p.child.hProcess) {
        cause = p.waitForExit([&p] { ::WaitForSingleObject(p.child.hProcess, kLookMs); });
        if (!cause.empty()) {
            ::TerminateProcess(p.child.hProcess, 1);
            ::WaitForSingleObject(p.child.hProcess, INFINITE);
            p.reaped();
        }
        if (cause.empty() && p.exitCode != 0) cause = p.stopped();
        ::CloseHandle(p.child.hProcess);
        p.child.hProcess = nullptr;
        p.started = false;
    }
    p.stopErrorReader();
    if (p.errors) ::CloseHandle(p.errors), p.errors = nullptr;
    return cause.empty();
}

void FfmpegProcess::kill() {
    if (impl_->started && !impl_->reaped()) ::TerminateProcess(impl_->child.hProcess, 1);
}

std::string FfmpegProcess::lastMessage() { return impl_->lastLine(); }

}  // namespace app
