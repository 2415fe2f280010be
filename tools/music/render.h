// Plays a module with libopenmpt into memory and measures the result: peak, loudness,
// level per order position. Used by make_music's --wav and by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo33/facts.h"

namespace music {

struct Rendering {
  int rate = demo33::kSampleRate;
  std::vector<float> stereo;                // interleaved left, right; 1.0 = full scale
  std::vector<std::size_t> position_start;  // first frame of each order position, in playing order
  std::vector<int> position;                // the order position each entry of position_start begins
  double reported_seconds = 0.0;            // the player's own idea of the song's length

  std::size_t frames() const { return stereo.size() / 2; }
};

// Renders the whole song once, with the player's default settings. Throws on a file the
// player cannot load.
Rendering render(const std::vector<std::uint8_t>& file, int rate = demo33::kSampleRate);

// Largest absolute sample value (1.0 = 0 dBFS).
double peak(const std::vector<float>& stereo);

// Integrated loudness in LUFS (ITU-R BS.1770: K-weighting, 400 ms blocks, gated).
double integrated_loudness(const std::vector<float>& stereo, int rate);

// RMS level in dBFS over frames [begin, end) of both channels; -inf for digital silence.
double rms_db(const std::vector<float>& stereo, std::size_t begin, std::size_t end);

// Writes 16-bit stereo PCM; the file appears under its name only once it is complete.
void write_wav(const std::string& path, const Rendering& r);

}  // namespace music
