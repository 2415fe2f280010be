// POSIX systems other than Linux: the program is found by the name it was started by alone.
#include "platform/files_posix.h"

namespace platform::posix {

std::optional<std::filesystem::path> runningProgramPath() { return std::nullopt; }

}  // namespace platform::posix
