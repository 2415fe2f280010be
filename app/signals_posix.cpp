/*
 * Routes SIGINT, SIGTERM and SIGHUP to one handler that raises the show's quit flag. The flag, the
 * signal count and the second-signal choice live in lock-free globals because a handler gets no
 * context. The destructor puts the saved handlers back.
 */
#include "app/signals.h"

#include <unistd.h>

#include <csignal>

namespace app {

const char* const kQuitRequestsInWords = "Ctrl+C, SIGTERM or SIGHUP";

namespace {

std::atomic<std::atomic<bool>*> gFlag{nullptr};
std::atomic<int> gSignals{0};
std::atomic<bool> gExitAtOnce{false};
struct sigaction gOldInt, gOldTerm, gOldHup;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

void onSignal(int) {
    // fetch_add returns the count before this signal, so the first signal only sets the flag.
    // _exit is used because it may be called from a handler.
    if (gSignals.fetch_add(1) > 0 && gExitAtOnce.load()) _exit(130);
    if (auto* flag = gFlag.load()) flag->store(true);
}

}  // namespace

QuitSignals::QuitSignals(std::atomic<bool>& flag, SecondSignal second) {
    gFlag = &flag;
    // The count restarts, so each new QuitSignals treats its first signal as the first.
    gSignals = 0;
    gExitAtOnce = second == SecondSignal::ExitAtOnce;
    struct sigaction sa {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &gOldInt);
    sigaction(SIGTERM, &sa, &gOldTerm);
    sigaction(SIGHUP, &sa, &gOldHup);
}

QuitSignals::~QuitSignals() {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
    sigaction(SIGHUP, &gOldHup, nullptr);
    // A signal that arrives after this is counted but writes to no flag.
    gFlag = nullptr;
}

}  // namespace app
