/*
 * Builds the one-line recording progress. line() turns the music position, frame count and elapsed
 * time into text; update() starts timing at its first call and redraws in place; clear() wipes the
 * line.
 */
#include "app/record/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo33/facts.h"

namespace app {

namespace {

// Negative times count as zero, and the result is rounded to whole seconds as m:ss, so 125.4 gives
// 2:05.
std::string clockText(double seconds) {
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

std::string ProgressBar::line(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames,
                              std::chrono::duration<double> elapsed) {
    constexpr unsigned kLastPosition = demo33::kFinalPosition;
    // Each position counts as 64 rows, with the row capped at 63. If the final position is 28, pos
    // 9 row 32 gives (576 + 32) / 1792 ≈ 0.34, so 6 of the 20 cells are filled.
    const double done = std::min(1.0, (pos * 64.0 + std::min(row, 63u)) / (kLastPosition * 64.0));
    constexpr int kBar = 20;
    const int filled = static_cast<int>(done * kBar);
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBar - filled), '.') + "]";
    const double seconds = elapsed.count();
    const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    // Assumes the rate so far holds: 10 s at 0.34 done leaves about 19 s.
    const std::string left = done > 0.005 && seconds > 0.5 ? clockText(seconds * (1.0 - done) / done) : "-:--";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %-9s pos %2u/%u  frame %6llu  %5.0f fps  %s left", bar.c_str(), scene.c_str(),
                  pos, kLastPosition, static_cast<unsigned long long>(frames), fps, left.c_str());
    return buf;
}

void ProgressBar::update(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames) {
    if (!out_) return;
    const auto now = Clock::now();
    if (!started_) start_ = now, started_ = true;
    // After the first drawing, any call within 100 ms of the last one draws nothing.
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    *out_ << '\r' << line(scene, pos, row, frames, now - start_) << "\x1b[K" << std::flush;
    shown_ = true;
}

void ProgressBar::clear() {
    if (out_ && shown_) *out_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

}  // namespace app
