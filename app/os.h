#pragma once
// What the front ends ask of the operating system beyond the standard library. Each platform has
// one implementation file beside this header (os_posix.cpp, ...).
#include <cstdint>
#include <optional>

namespace app {

// True when standard error is a terminal (a progress line then redraws in place).
bool errorsAreTerminal();

// The process's peak resident memory in whole megabytes, when the system tells.
std::optional<std::uint64_t> peakResidentMegabytes();

}  // namespace app
