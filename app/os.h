#pragma once
// What the front ends ask of the operating system beyond the standard library. Each platform has
// one implementation file beside this header (os_posix.cpp, ...).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The program's arguments in UTF-8, whatever the system's own encoding of them.
std::vector<std::string> programArguments(int argc, char** argv);

// Readies the console and the timers before the show: messages in UTF-8 reach the console as
// such, and a short sleep lasts about as long as asked.
void prepareProcess();

// True when standard error is a terminal (a progress line then redraws in place).
bool errorsAreTerminal();

// The process's peak resident memory in whole megabytes, when the system tells.
std::optional<std::uint64_t> peakResidentMegabytes();

// This process's id, and whether a process of the given id runs now.
std::uint64_t currentProcessId();
bool processRunning(std::uint64_t pid);

// Free bytes for this user on the file system holding `path`, when the system tells.
std::optional<std::uint64_t> freeBytes(const std::filesystem::path& path);

// Moves `from` to the name `to` unless that name is taken; never replaces a file. False with errno
// set when it cannot (EEXIST: the name is taken).
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// While one lives, what libraries print on standard error is dropped: the audio and video
// libraries under SDL say several lines while they look for a device that is not there, and the
// user gets one line of ours naming the cause instead. Only for the calls that probe devices.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int saved_ = -1;
};

}  // namespace app
