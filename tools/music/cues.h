// The rows the show's scenes act on (flashes, cut-outs, stage changes, scene starts), and a
// measure of how clearly the rendered music marks each of them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "render.h"

namespace piisli {

struct Cue {
  int position;
  int row;
  const char* scene;
  const char* what;
};

// Every cue of the show up to its end position, in playing order.
std::span<const Cue> show_cues();

// The positions the show plays (0 up to, not including, its end position).
inline constexpr int kShowPositions = demo33::kFinalPosition;

}  // namespace piisli

namespace music {

// Onset measure of every row of the first `positions` order positions (index 64 * position
// + row): how much the sound jumps at the row's start, summed over a low, a middle and a high
// band (rise of RMS amplitude from the 30 ms before the row to the 30 ms after its start),
// and the overall level rise there in dB.
struct RowOnsets {
  std::vector<double> strength;
  std::vector<double> rise_db;
};
RowOnsets row_onsets(const Rendering& r, int positions);

struct CueResult {
  piisli::Cue cue;
  double percentile = 0.0;  // share of all rows with a weaker onset, in percent
  double rise_db = 0.0;
  int louder_neighbour = -1;  // a non-cue row within four rows with a stronger onset (-1: none), as 64 * pos + row
};

struct CueReport {
  std::vector<CueResult> cues;
  double clear_share = 0.0;  // share of cues at or above the 90th percentile, in percent
  std::size_t weakest = 0;   // index into cues
};

CueReport cue_report(const Rendering& r);

// Integrated loudness of order positions [first, last) of a rendering.
double loudness_of(const Rendering& r, int first, int last);

// The report as printed by make_music --cues.
std::string format(const CueReport& report);

}  // namespace music
