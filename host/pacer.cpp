#include "host/pacer.h"

#include <thread>

namespace app {

Pacer::Pacer(int fps)
    : Pacer(
          fps,
          [] {
              return std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch());
          },
          [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }) {}

Pacer::Pacer(int fps, Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {
    if (fps > 0) period_ = std::chrono::nanoseconds(1000000000LL / fps);
}

void Pacer::wait() {
    if (period_.count() == 0) return;
    auto now = clock_();
    if (!first_ && now - last_ < period_) {
        sleep_(period_ - (now - last_));
        now = clock_();
    }
    first_ = false;
    last_ = now;
}

}  // namespace app
