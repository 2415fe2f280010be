#pragma once
// What the host needs from the operating system, in one place: one implementation per system,
// app/os/posix.cpp (Linux) and app/os/windows.cpp (Windows); the build compiles exactly one.
// Everything else in the host is the same on both. Text crossing this line is UTF-8; paths are
// std::filesystem::path (wide on Windows), so folders with any characters in their names work.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace app::os {

// Called first thing in main(): the console takes UTF-8 (Windows: its output code page, restored
// at exit) and the terminal's escape sequences, sleeps are to the millisecond (Windows: the timer
// resolution), and the command line is handed back as UTF-8 strings (Windows: from the wide
// command line, not the ANSI code page).
std::vector<std::string> startProcess(int argc, char** argv);

// A path from UTF-8 text (a command-line argument) and back, for messages.
std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8(const std::filesystem::path& path);

// (Files are opened with platform::openFile, platform/files.h: the show's loaders need it too.)

// The folder of the running program (Linux: /proc/self/exe; Windows: GetModuleFileNameW), or the
// current folder when that cannot be found.
std::filesystem::path programDir();

// Whether the error output is a terminal or console window (the recorder's progress line).
bool errorsAreATerminal();

// The process's peak resident memory in bytes, or 0 when unknown (the timedemo's last line).
std::uint64_t peakResidentBytes();

// A number that tells this process from any other running now (temporary file names).
unsigned long processId();

// Renames `from` to `to` only when `to` does not exist, atomically where the file system can.
// False with `ec` set otherwise; std::errc::file_exists when `to` is taken.
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// The exit code of a program ended by a second Ctrl+C (as a shell reports an interrupted one).
inline constexpr int kInterruptedExitCode = 130;

// While one lives, the requests to leave set `flag`: Linux: SIGINT and SIGTERM; Windows: Ctrl+C,
// Ctrl+Break and closing the console window (which waits a few seconds for the show to leave).
// A second request while the first is still pending ends the process at once with exit 130.
class QuitRequests {
public:
    explicit QuitRequests(std::atomic<bool>& flag);
    ~QuitRequests();
    QuitRequests(const QuitRequests&) = delete;
    QuitRequests& operator=(const QuitRequests&) = delete;
};

// The full path of `program` (a bare name such as "ffmpeg"): Linux: the first executable file of
// that name on PATH; Windows: "ffmpeg.exe" (or another PATHEXT ending) beside this program, then
// in each folder on PATH. Empty when there is none.
std::filesystem::path findProgram(const std::string& program);

// A child program fed through pipes: its standard input and output are the null device, what it
// writes on its error output is collected, and it has `inputs` extra input streams that this
// process writes to. The child reads input i from the file name inputName(i): "pipe:3", "pipe:4"
// on Linux (descriptors 3 and 4); a named pipe "\\.\pipe\..." on Windows. It runs apart from the
// console's Ctrl+C (a process group of its own), so the show decides when it ends.
class Child {
public:
    explicit Child(int inputs);  // creates the pipes; throws std::system_error
    ~Child();                     // kills a child still running and closes everything
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::string inputName(int input) const;

    // Starts `program` with `args` (args[0] is the program's name). Throws std::system_error.
    void start(const std::filesystem::path& program, const std::vector<std::string>& args);

    // Writes all of `size` bytes to input `input`, waiting while the child does not read. False
    // when the child has gone or stopped reading (then `ec` says why): the write never ends this
    // process (Linux: SIGPIPE is ignored while a Child lives).
    bool write(int input, const void* data, std::size_t size, std::error_code& ec);
    void closeInput(int input);  // end of that stream: the child reads end of file

    // What the child has written on its error output so far (the last 8 KB), from any thread.
    std::string errorOutput() const;

    // Waits for the child to end; true when it exited with code 0.
    bool wait();
    void kill();  // ends it at once (discarding a recording)

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace app::os
