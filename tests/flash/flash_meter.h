#pragma once
// The broadcast rule for photosensitive viewers (general flashes and saturated red flashes, as
// ITU-R BT.1702 states it and WCAG 2.3.1 "three flashes or below threshold" uses it), measured on
// a run of palette pictures: one picture of colour indices and the 256 DAC entries per refresh.
//
// What is computed, exactly:
//
// Colours. A DAC component v (0..63) is shown as the 8-bit value (v << 2) | (v >> 4), then
// decoded from sRGB to linear R, G, B in 0..1.
//
// Areas. The picture is measured in blocks of a fixed size that tile it (a Geometry; 1 x 1 is
// single pixels). A block's colour is the mean of its pixels' linear R, G and B. Of that colour:
// relative luminance L = 0.2126 R + 0.7152 G + 0.0722 B; saturated red when R / (R + G + B) >= 0.8
// (black is not); red value max(0, (R - G - B) x 320).
//
// Per block, for each kind separately, the extremes (lowest and highest value) since the block's
// last transition are kept, with the direction of that transition.
//   General: the block makes an upward transition when L - lowest >= 0.1 and lowest < 0.8, a
//   downward one when highest - L >= 0.1 and L < 0.8 (the darker state below 0.8).
//   Red: an upward transition when red - lowest > 20, a downward one when highest - red > 20,
//   where either end of that change (the extreme or the current colour) is saturated red.
// Transitions of a block alternate: after an upward one only a downward one can follow, measured
// from the highest value reached since; after it, both extremes restart at the current value.
// The first picture sets the extremes and is no transition. A change spread over several
// refreshes counts when its total reaches the threshold, so a fade of a few refreshes is seen as
// well as a cut.
//
// Per screen, for each kind: the screen makes a transition in a direction when the blocks that
// made an odd number of transitions since the screen's own last transition, the last of them in
// that direction, cover at least a quarter of the picture (counted at the end of a refresh).
// Those are the blocks now a full step away, that way, from where they were at the screen's last
// transition. Screen transitions alternate as well (the first may go either way). So a quarter
// of the screen going up in one refresh and another quarter in a later one is one transition; a
// wipe or a ramp of a few refreshes whose blocks cross the threshold at different refreshes is
// still one; and blocks going up and straight back down (sparkles, a small object passing)
// cancel and never add up to a screen transition. The screen transition is dated at the refresh
// whose picture completes it.
//
// A flash is a pair of opposing transitions; the limit is three flashes, six transitions, within
// any one second (kRefreshesPerSecond consecutive refreshes). General and red are counted apart.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace flash {

constexpr int kRefreshesPerSecond = 35;
constexpr int kMaxTransitionsPerSecond = 6;

enum class Kind { General, Red };

struct Transition {
    std::uint64_t refresh;  // the refresh at which the screen transition completed
    int direction;          // +1 brighter / redder, -1 darker / less red
};

// The colour measures of linear R, G, B (0..1).
struct Colour {
    float luminance;  // relative luminance, 0..1
    float red;        // max(0, (R - G - B) x 320), 0..320
    bool saturatedRed;
};
Colour measure(double r, double g, double b);
// The linear value (0..1) of a 6-bit DAC component.
double linear(std::uint8_t v6);

// The picture's size and the areas it is measured in: blocks of blockWidth x blockHeight pixels
// that tile it (1 x 1 measures single pixels). The meter throws std::invalid_argument when they
// do not tile it, or when a picture of another size is added.
struct Geometry {
    int width, height, blockWidth = 1, blockHeight = 1;
};

class FlashMeter {
public:
    explicit FlashMeter(Geometry geometry);

    // The next refresh: width x height colour indices, line by line, and the DAC's 768 stored
    // components (entry i at 3i, 3i + 1, 3i + 2, each 0..63).
    void add(std::span<const std::uint8_t> indices, std::span<const std::uint8_t, 768> dac);

    std::uint64_t refreshes() const { return refreshes_; }
    const std::vector<Transition>& transitions(Kind kind) const { return screens_[index(kind)].transitions; }

private:
    static constexpr int index(Kind kind) { return kind == Kind::General ? 0 : 1; }

    // One block's extremes since its last transition of one kind, and that transition.
    struct Track {
        float low = 0, high = 0;
        std::uint32_t epoch = 0;  // the screen transitions there were at this block's last transition
        std::int8_t direction = 0;
        bool odd = false;                                  // an odd number of transitions in `epoch`
        bool lowSaturated = false, highSaturated = false;  // red only
    };
    struct Screen {
        int direction = 0;
        // Blocks with an odd number of transitions since the screen's last, the last up ([0]) / down ([1]).
        std::array<std::int64_t, 2> pending{};
        std::vector<Transition> transitions;
    };

    // Moves one block's track to value `v` (saturated: `sat`); `general` selects the rule.
    void step(Track& t, Screen& s, float v, bool sat, bool general);
    void settle(Screen& s);

    Geometry geometry_;
    int blocks_;
    std::uint64_t refreshes_ = 0;
    std::vector<std::uint8_t> lastIndices_;
    std::array<std::uint8_t, 768> lastDac_{};
    std::vector<std::array<float, 3>> sums_;  // per block: linear R, G, B summed over its pixels
    std::vector<Track> general_, red_;
    std::array<Screen, 2> screens_;
};

// The second with the most transitions: `count` transitions within the kRefreshesPerSecond
// refreshes from `first` on, for windows starting at a transition at a refresh in [from, to).
struct Second {
    int count = 0;
    std::uint64_t first = 0;
};
Second worstSecond(const std::vector<Transition>& transitions, std::uint64_t from, std::uint64_t to);

}  // namespace flash
