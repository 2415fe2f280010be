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

Pacer::Pacer(int fps, Clock clock, Sleep sleep) : fps_(fps), clock_(std::move(clock)), sleep_(std::move(sleep)) {}

// Whole nanoseconds from the anchor, computed from k each time: 1e9 / fps is rarely whole, and
// adding a rounded period every refresh would drift.
std::chrono::nanoseconds Pacer::due(std::uint64_t k) const {
    return anchor_ +
           std::chrono::nanoseconds(static_cast<std::int64_t>(k * 1'000'000'000ull / static_cast<std::uint64_t>(fps_)));
}

void Pacer::wait() {
    if (fps_ <= 0) return;
    const auto now = clock_();
    if (!anchored_) {
        anchored_ = true;
        anchor_ = now;
        k_ = 0;
        return;
    }
    ++k_;
    const auto next = due(k_);
    if (now - next > due(1) - anchor_) {  // more than one period behind
        ++late_;
        anchor_ = now;
        k_ = 0;
        return;
    }
    if (now < next) sleep_(next - now);
}

}  // namespace app
