// What the two players make of a module file, for comparing with what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "s3m.h"

namespace music_test {

// One cell as a player reports it, in the written file's terms.
struct PlayedCell {
    std::uint8_t note = s3m::kNoNote;  // note byte, kNoteCut, or kNoNote
    std::uint8_t instrument = 0;
    std::uint8_t volume = s3m::kNoVolume;
    bool has_effect = false;
    std::uint8_t info = 0;
    bool operator==(const PlayedCell&) const = default;
};

struct PlayedSample {
    std::string name;
    std::vector<std::int16_t> pcm;  // libxmp only; 8-bit data is widened as the writer narrowed it
    bool loop = false;
    std::uint32_t loop_begin = 0, loop_end = 0;
    bool sixteen_bit = false;
};

struct Loaded {
    int channels = 0;
    int speed = 0;
    int tempo = 0;
    std::vector<int> orders;  // pattern per playable order entry (markers and the end left out)
    int patterns = 0;
    std::vector<std::vector<std::vector<PlayedCell>>> cells;  // [pattern][row][channel]
    std::vector<PlayedSample> samples;
    double seconds = 0.0;
};

Loaded load_openmpt(const std::vector<std::uint8_t>& file);
Loaded load_xmp(const std::vector<std::uint8_t>& file);

// The written module in the same terms, for comparison.
PlayedCell expected_cell(const s3m::Cell& c);

}  // namespace music_test
