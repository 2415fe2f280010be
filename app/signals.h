#pragma once
// Ctrl+C, SIGTERM and SIGHUP (the terminal closed), or on Windows Ctrl+C, Ctrl+Break and the
// console closed, ask the show to leave: the flag is set and the abort path runs at the next music
// refresh, wherever the show is; a recording also stops waiting on ffmpeg and removes what it
// wrote. One implementation per system: signals_posix.cpp, signals_windows.cpp.
//
// What a second signal does is the front end's choice, because only it knows what an immediate
// exit would leave behind:
// - ExitAtOnce (the window, headless): the second signal ends the process at once with exit
//   code 130. The show keeps no files open but the trace, so a show that no longer refreshes
//   (stuck in a driver, say) can always be ended from the terminal.
// - KeepCleaningUp (recording, timedemo): the second signal only repeats the request. Leaving at
//   once would leave ffmpeg running and a partial video or frame folder behind; the recording
//   instead ends at the next refresh and removes what it wrote.
#include <atomic>

namespace app {

// What asks the show to leave on this system, in words for --help: "Ctrl+C, SIGTERM or SIGHUP".
extern const char* const kQuitRequestsInWords;

class QuitSignals {
public:
    enum class SecondSignal { ExitAtOnce, KeepCleaningUp };

    QuitSignals(std::atomic<bool>& flag, SecondSignal second);  // installs the handlers
    ~QuitSignals();                                             // restores the previous ones
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};

}  // namespace app
