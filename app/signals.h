#pragma once
// Ctrl+C and SIGTERM ask the show to leave: the flag is set and the abort path runs at the
// next music refresh. A second signal ends the process at once (exit 130), for a show that
// no longer refreshes.
#include <atomic>

namespace app {

class QuitSignals {
public:
    explicit QuitSignals(std::atomic<bool>& flag);  // installs the handlers
    ~QuitSignals();                                 // restores the previous ones
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};

}  // namespace app
