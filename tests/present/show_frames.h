#pragma once
// Refreshes of the real show, for the presentation's tests, benchmark and pictures: the show run
// deterministically on the bundled data (DEMO33_BUNDLED_DIR), the picture and the DAC taken at
// the refreshes asked for.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace presenttest {

struct Frame {
    std::uint64_t refresh = 0;
    std::string scene;
    std::vector<std::uint8_t> indices;  // 320 x 400
    std::array<std::uint8_t, 768> dac{};
};

// The frames at `refreshes` (ascending); the show stops after the last. Throws with the reason
// when the show cannot run.
std::vector<Frame> showFrames(const std::vector<std::uint64_t>& refreshes);

// Refreshes spread over the whole show (about 7,500 at 35 a second), one or more in each scene.
std::vector<std::uint64_t> refreshesAcrossTheShow();

}  // namespace presenttest
