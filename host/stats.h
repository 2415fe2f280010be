#pragma once
// --stats: how well a run kept time, as one line a user can paste into a bug report: refreshes
// per second reached, the frame interval (median, 99th percentile, maximum), late refreshes, audio
// underruns, and how far the reported music position was behind the audio being played.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class RunStats {
public:
    // A refresh that was played (not one skipped over, not one held by a pause) at `now`.
    void refresh(std::chrono::nanoseconds now);
    // The show was paused or skipped: the time until the next refresh is not an interval.
    void gap() { previous_.reset(); }
    // How far the position reported at a refresh was behind the audio being played.
    void lag(double milliseconds) { lags_.push_back(milliseconds); }
    void setLate(std::uint64_t late) { late_ = late; }
    void setUnderruns(std::uint64_t underruns) { underruns_ = underruns; }

    std::uint64_t refreshes() const { return refreshes_; }
    // "stats: N refreshes, R per second; frame interval median ..., ...": no newline.
    std::string line() const;

private:
    std::uint64_t refreshes_ = 0;
    std::optional<std::chrono::nanoseconds> previous_;
    std::vector<double> intervals_;  // milliseconds
    std::vector<double> lags_;       // milliseconds
    std::uint64_t late_ = 0;
    std::uint64_t underruns_ = 0;
};

// The value at `fraction` (0..1) of the sorted values, by nearest rank; 0 for none.
double percentile(std::vector<double> values, double fraction);

}  // namespace app
