// Ctrl+C, Ctrl+Break and the console window closed, on Windows: the console calls a handler on a
// thread of its own. For Ctrl+C and Ctrl+Break the handler sets the flag and returns; the show
// leaves at its next music refresh. When the console closes, the process ends as soon as the
// handler returns, so the handler waits (up to a few seconds, as the system allows) until the
// show has left and the handlers are taken down, so a recording still removes what it wrote.
#include "app/signals.h"

#include <windows.h>

#include <cstdlib>

namespace app {

const char* const kQuitRequestsInWords = "Ctrl+C, Ctrl+Break or the console closed";

namespace {

std::atomic<std::atomic<bool>*> gFlag{nullptr};
std::atomic<int> gSignals{0};
std::atomic<bool> gExitAtOnce{false};
HANDLE gLeft = nullptr;  // set when the show has left (the handlers are being removed)

constexpr DWORD kCloseGrace = 4500;  // ms; the system ends the process 5 s after a close

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    if (gSignals.fetch_add(1) > 0 && gExitAtOnce.load()) std::_Exit(130);
    if (auto* flag = gFlag.load()) flag->store(true);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && gLeft) ::WaitForSingleObject(gLeft, kCloseGrace);
    return TRUE;
}

}  // namespace

QuitSignals::QuitSignals(std::atomic<bool>& flag, SecondSignal second) {
    gFlag = &flag;
    gSignals = 0;
    gExitAtOnce = second == SecondSignal::ExitAtOnce;
    if (gLeft)
        ::ResetEvent(gLeft);
    else
        gLeft = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(&onControl, TRUE);
}

QuitSignals::~QuitSignals() {
    ::SetConsoleCtrlHandler(&onControl, FALSE);
    gFlag = nullptr;
    if (gLeft) ::SetEvent(gLeft);
    // The event stays open for the next show: a handler still waiting on it returns now.
}

}  // namespace app
