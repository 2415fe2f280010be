#pragma once
// Pacing at the music refresh: refreshes at least 1/fps apart (fps 0: as fast as possible).
#include <chrono>
#include <functional>

namespace app {

class Pacer {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    using Sleep = std::function<void(std::chrono::nanoseconds)>;

    explicit Pacer(int fps);  // the steady clock and a real sleep
    Pacer(int fps, Clock clock, Sleep sleep);

    // Called at every refresh: sleeps until 1/fps has passed since the previous one returned.
    void wait();

private:
    std::chrono::nanoseconds period_{0};
    Clock clock_;
    Sleep sleep_;
    bool first_ = true;
    std::chrono::nanoseconds last_{0};
};

}  // namespace app
