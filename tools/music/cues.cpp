/*
 * Holds the show's list of cue rows and measures how clearly a rendering of the music marks each
 * one. row_onsets splits the mono mix into low, middle and high bands with two one-pole
 * low-passes. For every row it compares each band's RMS over 30 ms before the row start with the
 * 30 ms after it. cue_report ranks each cue row's onset among all measured rows and looks for
 * stronger non-cue rows nearby, and format prints that report. Rows are indexed everywhere as 64 *
 * position + row.
 */
#include "cues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

namespace piisli {

namespace {

// Kept in playing order, and cue_report lists its results in this order. A cue whose index lies
// past the measured rows is left out of the report. make_room in piisli.cpp reads the same table
// to place the accents.
constexpr Cue kCues[] = {
    {0, 0, "alku", "music starts, first text block"},
    {1, 0, "alku", "second text block"},
    {2, 0, "alku", "third text block"},
    {5, 0, "vertoki", "scene starts from white"},
    {5, 24, "vertoki", "stage 2, white flash"},
    {5, 32, "vertoki", "stage 3, white flash"},
    {5, 56, "vertoki", "stage 4, white flash"},
    {6, 1, "vertoki", "stage 5, white flash"},
    {6, 24, "vertoki", "stage 6, white flash"},
    {6, 56, "vertoki", "stage 7, white flash"},
    {7, 0, "vertoki", "stage 8, fade begins"},
    {7, 24, "vertoki", "picture 5 from white"},
    {8, 0, "killi", "scene starts"},
    {8, 12, "killi", "white flash"},
    {8, 24, "killi", "black flash"},
    {8, 32, "killi", "white flash"},
    {8, 48, "killi", "black flash"},
    {8, 56, "killi", "white flash"},
    {9, 32, "killi", "black flash"},
    {10, 0, "trangi", "scene starts"},
    {10, 12, "trangi", "white flash"},
    {10, 24, "trangi", "black flash"},
    {10, 32, "trangi", "white flash"},
    {10, 48, "trangi", "black flash"},
    {10, 56, "trangi", "white flash"},
    {11, 32, "trangi", "closing fade"},
    {12, 0, "kurttu", "scene starts"},
    {14, 0, "kellik", "scene starts"},
    {15, 3, "kellik", "cut-out 1"},
    {16, 3, "kellik", "cut-out 2"},
    {17, 3, "kellik", "cut-out 3"},
    {18, 3, "kellik", "cut-out 4"},
    {19, 0, "arkipaiva", "scene starts"},
    {20, 3, "arkipaiva", "cut-out cleared"},
    {22, 0, "tyravyo", "scene starts white"},
    {22, 8, "tyravyo", "black flash"},
    {22, 16, "tyravyo", "white flash"},
    {22, 24, "tyravyo", "black flash"},
    {22, 32, "tyravyo", "white flash"},
    {22, 40, "tyravyo", "black flash"},
    {22, 48, "tyravyo", "white flash"},
    {22, 56, "tyravyo", "black flash"},
    {23, 0, "tyravyo", "white flash"},
    {23, 8, "tyravyo", "white flash"},
    {23, 16, "tyravyo", "black flash"},
    {23, 24, "tyravyo", "white flash"},
    {24, 0, "paskaa", "scene starts"},
    {26, 0, "sorkki", "scene starts, white flash"},
    {26, 16, "sorkki", "white flash"},
    {26, 32, "sorkki", "white flash"},
    {26, 48, "sorkki", "white flash"},
    {27, 0, "sorkki", "white flash, first panel"},
    {27, 16, "sorkki", "white flash"},
    {27, 32, "sorkki", "white flash, second panel"},
    {27, 48, "sorkki", "white flash"},
};

}  // namespace

// The span views a static array, so it stays valid for the whole program.
std::span<const Cue> show_cues() { return kCues; }

}  // namespace piisli

namespace music {

namespace {

// Speed 6 at tempo 125 gives 2.5 * 6 / 125 = 0.12 s a row. Row starts are computed as position
// start plus row * row length, which holds only while speed and tempo stay fixed within a
// position.
constexpr double kRowSeconds = 0.12;
// Length of the RMS window taken on each side of a row's start.
constexpr double kWindowSeconds = 0.03;

// One-pole low-pass; the bands are differences of two of them.
struct OnePole {
  double a = 0.0, y = 0.0;
  // At 48000 Hz and 150 Hz, a = 1 - exp(-0.019635) ≈ 0.0194, so each sample moves y about 2 % of
  // the way towards x.
  OnePole(double hz, int rate) : a(1.0 - std::exp(-2.0 * std::numbers::pi * hz / rate)) {}
  // y keeps its value between calls, so each instance must be fed one signal's samples in order.
  double operator()(double x) { return y += a * (x - y); }
};

}  // namespace

RowOnsets row_onsets(const Rendering& r, int positions) {
  const std::size_t frames = r.frames();
  // Low (< 150 Hz), middle (150 Hz .. 3 kHz) and high (> 3 kHz) bands of the mono mix.
  std::array<std::vector<float>, 3> band;
  for (auto& b : band) b.resize(frames);
  OnePole low(150.0, r.rate), mid(3000.0, r.rate);
  for (std::size_t i = 0; i < frames; ++i) {
    // stereo is interleaved, so frame i is at 2i (left) and 2i + 1 (right). Averaging the two
    // gives the mono sample.
    const double x = 0.5 * (static_cast<double>(r.stereo[2 * i]) + r.stereo[2 * i + 1]);
    const double l = low(x), m = mid(x);
    band[0][i] = static_cast<float>(l);
    // Middle is the 3 kHz low-pass minus the 150 Hz one, and high is the input minus the 3 kHz
    // low-pass, so the three bands add back up to x.
    band[1][i] = static_cast<float>(m - l);
    band[2][i] = static_cast<float>(x - m);
  }
  // At 48000 Hz this is 1440 frames for the window (truncated) and 5760 frames for a row
  // (rounded).
  const auto window = static_cast<std::size_t>(kWindowSeconds * r.rate);
  const auto row_frames = static_cast<std::size_t>(std::lround(kRowSeconds * r.rate));
  // Covers the range [a, b), clipped at the end of the signal. An empty range gives 0, so rows
  // past the end of the rendering measure silence.
  auto rms = [&](const std::vector<float>& v, std::size_t a, std::size_t b) {
    double sum = 0.0;
    b = std::min(b, v.size());
    if (a >= b) return 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  };
  RowOnsets out;
  // Yields 64 entries for each position that is both requested and rendered.
  for (int pos = 0; pos < positions && pos < static_cast<int>(r.position_start.size()); ++pos) {
    for (int row = 0; row < 64; ++row) {
      const std::size_t start =
          r.position_start[static_cast<std::size_t>(pos)] + row_frames * static_cast<std::size_t>(row);
      // Near the start the before-window is clipped to 0. Row 0 of position 0 therefore compares
      // its sound against an empty window, which counts as silence.
      const std::size_t before = start >= window ? start - window : 0;
      double strength = 0.0, p_before = 0.0, p_after = 0.0;
      for (const auto& b : band) {
        const double x0 = rms(b, before, start), x1 = rms(b, start, start + window);
        // Only rises count: a band that gets quieter adds nothing and does not cancel another
        // band's rise.
        strength += std::max(0.0, x1 - x0);
        p_before += x0 * x0;
        p_after += x1 * x1;
      }
      out.strength.push_back(strength);
      // The 1e-12 keeps the ratio finite. Two silent windows give 0 dB, and sound after silence
      // gives a large positive value.
      out.rise_db.push_back(10.0 * std::log10((p_after + 1e-12) / (p_before + 1e-12)));
    }
  }
  return out;
}

CueReport cue_report(const Rendering& r) {
  const RowOnsets onsets = row_onsets(r, piisli::kShowPositions);
  std::set<int> cue_rows;
  // Used only to exclude other cues from the neighbour search.
  for (const piisli::Cue& c : piisli::show_cues()) cue_rows.insert(64 * c.position + c.row);
  std::vector<double> sorted = onsets.strength;
  std::sort(sorted.begin(), sorted.end());
  const int n = static_cast<int>(onsets.strength.size());
  CueReport report;
  int clear = 0;
  for (const piisli::Cue& c : piisli::show_cues()) {
    const int index = 64 * c.position + c.row;
    // Skips cues beyond the measured rows, which drops them from the report and from clear_share.
    if (index >= n) continue;
    CueResult result;
    result.cue = c;
    const double s = onsets.strength[static_cast<std::size_t>(index)];
    // lower_bound counts the rows that are strictly weaker, so ties do not raise the percentile.
    // With 1000 rows and 950 weaker, the percentile is 95.0.
    const auto below = std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin();
    result.percentile = 100.0 * static_cast<double>(below) / n;
    result.rise_db = onsets.rise_db[static_cast<std::size_t>(index)];
    // Searches four rows on either side and skips other cues. It keeps the strongest row that is
    // at least as strong as the cue. On equal strengths the earlier row stays, because the
    // comparison is strict.
    for (int d = -4; d <= 4; ++d) {
      const int other = index + d;
      if (d == 0 || other < 0 || other >= n || cue_rows.contains(other)) continue;
      if (onsets.strength[static_cast<std::size_t>(other)] >= s &&
          (result.louder_neighbour < 0 || onsets.strength[static_cast<std::size_t>(other)] >
                                              onsets.strength[static_cast<std::size_t>(result.louder_neighbour)]))
        result.louder_neighbour = other;
    }
    if (result.percentile >= 90.0) ++clear;
    // Before push_back, size() is the new result's index. The strict < keeps the first of equally
    // weak cues.
    if (report.cues.empty() || result.percentile < report.cues[report.weakest].percentile)
      report.weakest = report.cues.size();
    report.cues.push_back(result);
  }
  // With no cues the share is 0 rather than a division by zero.
  report.clear_share = report.cues.empty() ? 0.0 : 100.0 * clear / static_cast<double>(report.cues.size());
  return report;
}

double loudness_of(const Rendering& r, int first, int last) {
  // at() throws std::out_of_range when first is not a rendered position. A last at or past the
  // count runs to the end of the rendering. For example, (26, 28) covers positions 26 and 27.
  const std::size_t a = r.position_start.at(static_cast<std::size_t>(first));
  const std::size_t b = static_cast<std::size_t>(last) < r.position_start.size()
                            ? r.position_start[static_cast<std::size_t>(last)]
                            : r.frames();
  // Copies the interleaved samples 2a up to 2b, that is, frames a up to b.
  const std::vector<float> part(r.stereo.begin() + static_cast<std::ptrdiff_t>(2 * a),
                                r.stereo.begin() + static_cast<std::ptrdiff_t>(2 * b));
  return integrated_loudness(part, r.rate);
}

std::string format(const CueReport& report) {
  std::string out = "cue     scene      what                              onset pct  rise dB  note\n";
  char line[256];
  for (const CueResult& c : report.cues) {
    // Cues below the 90th percentile are marked, matching the threshold counted as clear in
    // cue_report.
    std::string note = c.percentile >= 90.0 ? "" : "WEAK";
    if (c.louder_neighbour >= 0) {
      char buf[64];
      // Turns the index back into position/row by dividing by 64 and taking the remainder.
      std::snprintf(buf, sizeof buf, "%s%d/%d is stronger", note.empty() ? "" : ", ", c.louder_neighbour / 64,
                    c.louder_neighbour % 64);
      note += buf;
    }
    // snprintf cuts any line longer than 255 characters.
    std::snprintf(line, sizeof line, "%2d/%-2d   %-10s %-33s %6.1f   %+7.1f  %s\n", c.cue.position, c.cue.row,
                  c.cue.scene, c.cue.what, c.percentile, c.rise_db, note.c_str());
    out += line;
  }
  // weakest only means something once there is at least one cue.
  if (!report.cues.empty()) {
    const CueResult& w = report.cues[report.weakest];
    std::snprintf(line, sizeof line,
                  "%.0f %% of %zu cues on a clear accent (90th percentile or above); weakest %d/%d (%s) at %.1f\n",
                  report.clear_share, report.cues.size(), w.cue.position, w.cue.row, w.cue.scene, w.percentile);
    out += line;
  }
  return out;
}

}  // namespace music
