#include "app/timedemo.h"

#include <cstdio>

#include "platform/machine.h"

namespace app {

namespace {

// Passes everything to the real backend and reports when playing starts.
class TimedMusic : public platform::MusicBackend {
public:
    TimedMusic(std::unique_ptr<platform::MusicBackend> inner, std::function<void()> onPlay)
        : inner_(std::move(inner)), onPlay_(std::move(onPlay)) {}
    void play() override {
        inner_->play();
        onPlay_();
    }
    void position(platform::mpInformation& info) override { inner_->position(info); }
    void stop() override { inner_->stop(); }

private:
    std::unique_ptr<platform::MusicBackend> inner_;
    std::function<void()> onPlay_;
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

Timedemo::Timedemo(platform::Machine& machine, int fps, Clock clock)
    : machine_(machine), fps_(fps), clock_(std::move(clock)), created_(clock_()) {
    machine_.onRefresh = [this](platform::Machine& m, const platform::mpInformation&) { refresh(m.scene); };
}

Timedemo::~Timedemo() { machine_.onRefresh = nullptr; }

std::unique_ptr<platform::MusicBackend> Timedemo::timed(std::unique_ptr<platform::MusicBackend> music) {
    return std::make_unique<TimedMusic>(std::move(music), [this] {
        if (!playing_) started_ = last_ = clock_(), playing_ = true;
    });
}

void Timedemo::refresh(const std::string& scene) {
    const auto now = clock_();
    if (!playing_) started_ = last_ = created_, playing_ = true;
    if (scenes_.empty() || scenes_.back().name != scene) scenes_.push_back({scene, 0, 0});
    scenes_.back().frames += 1;
    scenes_.back().seconds += seconds(now - last_);
    last_ = now;
}

void Timedemo::print(std::ostream& out) const {
    auto rate = [](std::uint64_t frames, double secs) {
        char buf[32];
        if (secs > 0)
            std::snprintf(buf, sizeof buf, "%10.1f", static_cast<double>(frames) / secs);
        else
            std::snprintf(buf, sizeof buf, "%10s", "-");
        return std::string(buf);
    };
    char line[160];
    std::snprintf(line, sizeof line, "%-12s %8s %10s\n", "scene", "frames", "fps");
    out << line;
    std::uint64_t frames = 0;
    double render = 0;
    for (const Scene& s : scenes_) {
        std::snprintf(line, sizeof line, "%-12s %8llu %s\n", s.name.c_str(), static_cast<unsigned long long>(s.frames),
                      rate(s.frames, s.seconds).c_str());
        out << line;
        frames += s.frames;
        render += s.seconds;
    }
    std::snprintf(line, sizeof line, "%-12s %8llu %s\n", "show", static_cast<unsigned long long>(frames),
                  rate(frames, render).c_str());
    out << line;
    const double played = static_cast<double>(frames) / fps_;
    const double startup = playing_ ? seconds(started_ - created_) : 0.0;
    std::snprintf(line, sizeof line,
                  "start-up %.2f s; %.2f s of show at %d fps rendered in %.2f s: %.3f x real time (%.1f x faster)\n",
                  startup, played, fps_, render, played > 0 ? render / played : 0.0,
                  render > 0 ? played / render : 0.0);
    out << line;
}

}  // namespace app
