#pragma once
// The progress line while recording, redrawn in place about ten times a second:
// "[########............] killi     pos  9/28  frame   3012    412 fps  0:21 left".
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace app {

class ProgressBar {
public:
    explicit ProgressBar(std::ostream* out) : out_(out) {}
    void update(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames);
    void clear();  // removes the line, before anything else is printed

    // The line for the given state (`elapsed` since the first frame).
    static std::string line(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames,
                            std::chrono::duration<double> elapsed);

private:
    using Clock = std::chrono::steady_clock;
    std::ostream* out_;
    Clock::time_point start_{}, last_{};
    bool started_ = false, shown_ = false;
};

}  // namespace app
