#pragma once
// Music for tests: each refresh reports the next (pos, row) of a fixed list. When the list
// runs out the backend throws, so a scene that would wait for ever fails the test instead.
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/midas.h"

namespace platform {

struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("scripted music ran out of positions") {}
};

class ScriptedMusic : public MusicBackend {
public:
    struct Step {
        std::uint16_t pos;
        std::uint16_t row;
    };
    explicit ScriptedMusic(std::vector<Step> steps) : steps_(std::move(steps)) {}

    // Every row of positions first..last, `perRow` refreshes each.
    static std::vector<Step> rows(std::uint16_t first, std::uint16_t last, int perRow = 1);

    void play() override { next_ = 0; }
    void position(mpInformation& info) override {
        if (next_ >= steps_.size()) throw ScriptExhausted();
        info.pos = steps_[next_].pos;
        info.row = steps_[next_].row;
        ++next_;
    }
    void stop() override {}
    std::size_t consumed() const { return next_; }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

inline std::vector<ScriptedMusic::Step> ScriptedMusic::rows(std::uint16_t first, std::uint16_t last, int perRow) {
    std::vector<Step> out;
    for (unsigned p = first; p <= last; ++p)
        for (unsigned r = 0; r < 64; ++r)
            for (int n = 0; n < perRow; ++n)
                out.push_back({static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(r)});
    return out;
}

}  // namespace platform
