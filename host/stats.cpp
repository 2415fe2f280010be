/*
 * RunStats records the time between consecutive played refreshes and the music lags, and line()
 * summarises them with nearest-rank percentiles. A gap clears the previous time, so paused or
 * skipped stretches never count as intervals.
 */
#include "host/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace app {

void RunStats::refresh(std::chrono::nanoseconds now) {
    ++refreshes_;
    // The first refresh after the start or after gap() only sets the starting point.
    if (previous_) intervals_.push_back(std::chrono::duration<double, std::milli>(now - *previous_).count());
    previous_ = now;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 4 values, 0.5 gives rank 2 (the second smallest) and 0.99 gives
    // ceil(3.96) = 4 (the maximum). A fraction of 0 is clamped up to rank 1, the minimum.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::string RunStats::line() const {
    const double playing = std::accumulate(intervals_.begin(), intervals_.end(), 0.0);
    // Intervals per second of played time: 700 intervals summing 10000 ms give 70.0. Refresh
    // counts across gaps do not inflate this rate.
    const double rate = playing > 0 ? static_cast<double>(intervals_.size()) * 1000.0 / playing : 0.0;
    char text[400];
    std::snprintf(text, sizeof text,
                  "stats: %llu refreshes, %.2f per second; frame interval median %.2f ms, 99th percentile %.2f ms, "
                  "max %.2f ms; %llu late; %llu audio underruns; music position behind the audio played: median "
                  "%.1f ms, max %.1f ms",
                  static_cast<unsigned long long>(refreshes_), rate, percentile(intervals_, 0.5),
                  percentile(intervals_, 0.99), percentile(intervals_, 1.0), static_cast<unsigned long long>(late_),
                  static_cast<unsigned long long>(underruns_), percentile(lags_, 0.5), percentile(lags_, 1.0));
    return text;
}

}  // namespace app
