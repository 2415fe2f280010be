#pragma once
// Pacing at the music refresh on a fixed schedule: refresh k is due at start + k / fps, so an
// oversleep is made up at the next refresh instead of adding up. A refresh that finds itself more
// than one period behind starts the schedule afresh from now (counted as late) instead of rushing
// through the refreshes it missed. fps 0: as fast as possible.
#include <chrono>
#include <cstdint>
#include <functional>

namespace app {

class Pacer {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    using Sleep = std::function<void(std::chrono::nanoseconds)>;

    explicit Pacer(int fps);  // the steady clock and a real sleep
    Pacer(int fps, Clock clock, Sleep sleep);

    // Called at the end of every refresh: sleeps until the next refresh is due. The first call
    // starts the schedule.
    void wait();
    // The next call starts a new schedule: after a pause or a skip, the refreshes that were not
    // played are not owed.
    void restart() { anchored_ = false; }

    // Refreshes that came more than one period late (each started a new schedule).
    std::uint64_t late() const { return late_; }
    int fps() const { return fps_; }

private:
    std::chrono::nanoseconds due(std::uint64_t k) const;

    int fps_;
    Clock clock_;
    Sleep sleep_;
    bool anchored_ = false;
    std::chrono::nanoseconds anchor_{0};
    std::uint64_t k_ = 0;  // refreshes since the anchor
    std::uint64_t late_ = 0;
};

}  // namespace app
