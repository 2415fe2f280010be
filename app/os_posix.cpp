#include <sys/resource.h>
#include <unistd.h>

#include "app/os.h"

namespace app {

bool errorsAreTerminal() { return ::isatty(STDERR_FILENO) != 0; }

std::optional<std::uint64_t> peakResidentMegabytes() {
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return (static_cast<std::uint64_t>(usage.ru_maxrss) + 512) / 1024;  // ru_maxrss is in KB
}

}  // namespace app
