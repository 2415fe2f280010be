#include "piisli.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cues.h"
#include "synth.h"

namespace piisli {
namespace {

using s3m::Cell;
using s3m::Pattern;
using namespace synth;

// Bars of 16 rows (four beats of four rows); a pattern is four bars.
constexpr int kBarRows = 16;
constexpr int kBars = s3m::kRows / kBarRows;

// The mixer: every volume the sections write is scaled by its channel's gain. The parts
// below write volumes on one scale; here the sustained parts are lifted against the drums,
// which keeps the module loud without letting the drum hits clip.
// Overall trim of the mix: the loudest moments (a drum hit on an accent with everything
// sounding) stay about 1 dB below full scale in libopenmpt.
constexpr double kMaster = 0.95;
constexpr double kChannelGain[kChannelCount] = {
    0.95,            // kick
    1.2,             // snare
    2.4,             // hats
    1.15,            // crash
    1.5,             // bass
    1.8,  1.8, 1.8,  // pads
    1.6,             // lead
    2.0,             // echo and bells
    1.05,            // stabs and risers
    0.8,             // toms
};

struct Chord {
  int root = 9;  // pitch class, C = 0
  bool minor = true;

  int third() const { return (root + (minor ? 3 : 4)) % 12; }
  int fifth() const { return (root + 7) % 12; }
};

Chord chord(const std::string& name) {
  static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::logic_error("bad chord " + name);
  Chord c;
  c.root = kLetter[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') c.root = (c.root + 1) % 12, ++i;
  if (i < name.size() && name[i] == 'b') c.root = (c.root + 11) % 12, ++i;
  c.minor = i < name.size() && name[i] == 'm';
  return c;
}

// MIDI key of a note name such as "A4", "C#5", "Bb3" (C4 = 60).
int key(const std::string& name) {
  static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::logic_error("bad note " + name);
  int pc = kLetter[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#')
    ++pc, ++i;
  else if (name[i] == 'b')
    --pc, ++i;
  return pc + 12 * (std::stoi(name.substr(i)) + 1);
}

// Lowest key at or above `floor` with the given pitch class.
int at_or_above(int pc, int floor) { return floor + ((pc - floor) % 12 + 12) % 12; }

enum class Beat { kNone, kHats, kHalf, kFour, kBreak, kDrive };
enum class Fill { kSnareRoll, kSnareEighths, kToms };
enum class Bass { kLong, kEighths, kOctaves, kSyncopated, kSixteenths };

class Section {
 public:
  Section(std::initializer_list<const char*> chords, int transpose = 0) : transpose_(transpose) {
    int b = 0;
    for (const char* c : chords) {
      Chord x = chord(c);
      x.root = (x.root + transpose + 12) % 12;
      chords_.at(static_cast<std::size_t>(b++)) = x;
    }
    if (b != kBars) throw std::logic_error("a section names four chords");
  }

  Pattern pattern;

  const Chord& chord_at(int row) const { return chords_.at(static_cast<std::size_t>(row / kBarRows)); }
  int transpose() const { return transpose_; }

  Cell& cell(int row, int ch) { return pattern.at(row, ch); }

  void note(int row, int ch, int instrument, int midi, int volume, std::uint8_t command = 0, std::uint8_t info = 0) {
    if (row < 0 || row >= s3m::kRows) return;
    Cell& c = cell(row, ch);
    c.note = s3m::midi_note(midi);
    c.instrument = static_cast<std::uint8_t>(instrument);
    c.volume = level(volume, ch);
    c.command = command;
    c.info = info;
  }
  void drum(int row, int ch, int instrument, int volume) { note(row, ch, instrument, 60, volume); }
  void cut(int row, int ch) {
    if (row < 0 || row >= s3m::kRows) return;
    cell(row, ch) = Cell{};
    cell(row, ch).note = s3m::kNoteCut;
  }
  void clear(int row, int ch) {
    if (row >= 0 && row < s3m::kRows) cell(row, ch) = Cell{};
  }
  // Volume change without a new note (fades, swells of held notes).
  void volume(int row, int ch, int volume) {
    if (row < 0 || row >= s3m::kRows) return;
    Cell& c = cell(row, ch);
    if (c.note == s3m::kNoteCut) return;
    const std::uint8_t v = level(volume, ch);
    c.volume = c.volume == s3m::kNoVolume ? v : std::min(c.volume, v);
  }
  void ramp(int ch, int from, int to, int v0, int v1) {
    for (int r = from; r < to; ++r) volume(r, ch, v0 + (v1 - v0) * (r - from) / std::max(1, to - 1 - from));
  }

  static std::uint8_t level(int volume, int ch) {
    const double v = volume * kChannelGain[static_cast<std::size_t>(ch)] * kMaster;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 64));
  }

 private:
  std::array<Chord, kBars> chords_{};
  int transpose_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Drums

void beat(Section& s, Beat b, int from = 0, int to = s3m::kRows, int percent = 100) {
  auto v = [percent](int x) { return x * percent / 100; };
  for (int row = from; row < to; ++row) {
    const int r = row % kBarRows;
    switch (b) {
      case Beat::kNone:
        break;
      case Beat::kHats:
        if (r % 2 == 0) s.drum(row, kHatCh, kHatClosed, v(r % 4 == 0 ? 16 : 24));
        break;
      case Beat::kHalf:
        if (r == 0 || r == 10) s.drum(row, kKickCh, kKick, v(58));
        if (r == 8) s.drum(row, kSnareCh, kSnare, v(46));
        if (r % 2 == 0) s.drum(row, kHatCh, kHatClosed, v(r % 4 == 0 ? 16 : 24));
        if (r == 14) s.drum(row, kHatCh, kHatOpen, v(18));
        break;
      case Beat::kFour:
        if (r % 4 == 0) s.drum(row, kKickCh, kKick, v(60));
        if (r == 4 || r == 12) s.drum(row, kSnareCh, kSnare, v(46));
        if (r % 4 == 2)
          s.drum(row, kHatCh, kHatOpen, v(20));
        else
          s.drum(row, kHatCh, kHatClosed, v(r % 2 == 0 ? 14 : 20));
        break;
      case Beat::kBreak:
        if (r == 0 || r == 6 || r == 10) s.drum(row, kKickCh, kKick, v(60));
        if (r == 4 || r == 12) s.drum(row, kSnareCh, kSnare, v(48));
        if (r == 15 || r == 9) s.drum(row, kSnareCh, kSnare, v(16));
        s.drum(row, kHatCh, kHatClosed, v(r % 4 == 2 ? 26 : r % 2 == 0 ? 18 : 12));
        break;
      case Beat::kDrive:
        if (r % 4 == 0) s.drum(row, kKickCh, kKick, v(62));
        if (r == 4 || r == 12) s.drum(row, kSnareCh, kSnare, v(50));
        if (r == 14 || r == 7) s.drum(row, kSnareCh, kSnare, v(18));
        if (r % 4 == 2)
          s.drum(row, kHatCh, kHatOpen, v(22));
        else
          s.drum(row, kHatCh, kHatClosed, v(r % 2 == 0 ? 16 : 22));
        break;
    }
  }
}

// A fill over rows [from, to): it replaces the snare, tom and hat parts there and grows louder.
void fill(Section& s, Fill f, int from, int to = s3m::kRows) {
  const int length = std::max(1, to - from);
  for (int row = from; row < to; ++row) {
    s.clear(row, kSnareCh);
    s.clear(row, kHatCh);
    const int i = row - from;
    const int grow = 20 + 36 * i / length;
    switch (f) {
      case Fill::kSnareRoll:
        s.drum(row, kSnareCh, kSnare, grow);
        break;
      case Fill::kSnareEighths:
        if (i % 2 == 0 || i >= length - 4) s.drum(row, kSnareCh, kSnare, grow);
        break;
      case Fill::kToms: {
        static constexpr int kToms[] = {69, 67, 64, 60, 57, 55, 52, 48};
        if (i % 2 == 0) s.note(row, kTomCh, kTom, kToms[std::min(7, i / 2 * 8 / std::max(1, length / 2))], 48);
        if (i % 2 == 1) s.drum(row, kSnareCh, kSnare, 24 + 20 * i / length);
        break;
      }
    }
  }
}

void crash(Section& s, int row, int volume = 42) { s.drum(row, kCrashCh, kCrash, volume); }

// The stab on the root of the chord that plays at `row`.
void hit(Section& s, int row, int volume = 46) {
  s.note(row, kFxCh, kHit, at_or_above(s.chord_at(row).root, 55), volume);
}

// The full accent for a picture change: crash, stab and the loudest kick of the song together.
void accent(Section& s, int row, int volume = 42) {
  crash(s, row, volume + 12);
  hit(s, row, volume + 16);
  s.drum(row, kKickCh, kKick, 80);
}

// Full accents on the bar lines, lighter stabs between them.
void stab_or_accent(Section& s, int row) {
  if (row % kBarRows == 0) {
    accent(s, row, 44);
  } else {
    hit(s, row, 44);
    crash(s, row, 30);
  }
}

// Riser that ends at `end_row` after `rows` rows (the stab or the next pattern cuts it).
void riser(Section& s, int end_row, int rows, int volume = 40) {
  const int midi = 60 - static_cast<int>(std::lround(12.0 * std::log2(static_cast<double>(rows) / kRiserRows)));
  s.note(end_row - rows, kFxCh, kRiser, midi, volume);
}

// ---------------------------------------------------------------------------------------------
// Bass, pads, arpeggios, melodies

int bass_key(const Chord& c) { return at_or_above(c.root, 33); }  // A1..G#2

void bass(Section& s, Bass style, int from = 0, int to = s3m::kRows, int volume = 44) {
  static constexpr std::uint8_t kCutAfter3 = 0xC3;  // SC3: a short, plucked note
  for (int row = from; row < to; ++row) {
    const int r = row % kBarRows;
    const Chord& c = s.chord_at(row);
    const int root = bass_key(c);
    const int fifth = root + 7;
    switch (style) {
      case Bass::kLong:
        if (r == 0 || row == from) s.note(row, kBassCh, kBass, root, volume);
        break;
      case Bass::kEighths:
        if (r % 2 == 0) s.note(row, kBassCh, kBass, root, volume - (r % 4 == 0 ? 0 : 6), s3m::cmd('S'), kCutAfter3 + 1);
        break;
      case Bass::kOctaves:
        if (r % 2 == 0) {
          const bool up = r % 4 == 2;
          s.note(row, kBassCh, kBass, up ? root + 12 : root, volume - (up ? 4 : 0), s3m::cmd('S'), kCutAfter3);
        }
        break;
      case Bass::kSyncopated: {
        static constexpr int kRows[] = {0, 3, 6, 8, 10, 12, 14};
        static constexpr int kStep[] = {0, 0, 12, 0, 7, 12, 7};
        for (int k = 0; k < 7; ++k)
          if (r == kRows[k])
            s.note(row, kBassCh, kBass, root + kStep[k], volume - (k == 0 ? 0 : 4), s3m::cmd('S'), kCutAfter3 + 1);
        break;
      }
      case Bass::kSixteenths:
        s.note(row, kBassCh, kBass, r >= 14 ? fifth : root, volume - (r % 4 == 0 ? 0 : 8), s3m::cmd('S'), 0xC2);
        break;
    }
  }
}

class Harmony {
 public:
  // Three-voice triad that moves as little as possible from the last one.
  std::array<int, 3> voice(const Chord& c) {
    const std::array<int, 3> pcs{c.root, c.third(), c.fifth()};
    std::array<int, 3> best{};
    int best_cost = 1 << 20;
    for (int inversion = 0; inversion < 3; ++inversion) {
      std::array<int, 3> v{};
      v[0] = at_or_above(pcs[static_cast<std::size_t>(inversion)], 53);
      v[1] = at_or_above(pcs[static_cast<std::size_t>((inversion + 1) % 3)], v[0] + 1);
      v[2] = at_or_above(pcs[static_cast<std::size_t>((inversion + 2) % 3)], v[1] + 1);
      int cost = 0;
      for (std::size_t i = 0; i < 3; ++i) cost += std::abs(v[i] - last_[i]);
      cost += std::max(0, v[2] - 74) * 4;  // keep the top voice under D5
      if (cost < best_cost) best_cost = cost, best = v;
    }
    last_ = best;
    return best;
  }

 private:
  std::array<int, 3> last_{57, 60, 64};
};

void pads(Section& s, Harmony& h, int from = 0, int to = s3m::kRows, int volume = 20) {
  static constexpr int kChannels[] = {kPad1Ch, kPad2Ch, kPad3Ch};
  for (int row = from; row < to; ++row) {
    if (row % kBarRows != 0 && row != from) continue;
    const std::array<int, 3> v = h.voice(s.chord_at(row));
    for (std::size_t i = 0; i < 3; ++i) s.note(row, kChannels[i], kPad, v[i], volume);
  }
}

// The held parts dip on the last row of a pattern whose successor strikes them again with an
// accent on its first row (the cue pass makes this dip itself inside a pattern).
void breathe(Section& s, std::initializer_list<int> channels) {
  for (int ch : channels) s.volume(s3m::kRows - 1, ch, 6);
}

void pads_ramp(Section& s, int from, int to, int v0, int v1) {
  for (int ch : {kPad1Ch, kPad2Ch, kPad3Ch}) s.ramp(ch, from, to, v0, v1);
}

// Bell arpeggio over the chord of each bar, up and down two octaves, one note every `step` rows.
void arp(Section& s, int from, int to, int step, int volume, int channel = kEchoCh) {
  static constexpr int kOrder[] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (int row = from; row < to; row += step) {
    const Chord& c = s.chord_at(row);
    const int base = at_or_above(c.root, 64);
    const int tones[] = {base, at_or_above(c.third(), base), at_or_above(c.fifth(), base), base + 12,
                         at_or_above(c.third(), base + 12)};
    const int n = (row - from) / step;
    s.note(row, channel, kBell, tones[kOrder[n % 8]], volume - (row % 4 == 0 ? 0 : 4));
  }
}

// A melody line: one token per `step` rows ("A4", "C#5"), "." holds, "-" stops the note,
// "|" separates bars for the reader. Held lead notes get a gentle vibrato after a beat.
void melody(Section& s, int ch, int instrument, const std::string& tokens, int step, int from, int volume) {
  std::istringstream in(tokens);
  std::string t;
  int row = from;
  int held_since = -1;
  while (in >> t) {
    if (t == "|") continue;
    if (t == ".") {
      if (instrument == kLead && held_since >= 0)
        for (int r = row; r < row + step; ++r)
          if (r - held_since >= 4 && r < s3m::kRows && s.cell(r, ch).empty()) {
            s.cell(r, ch).command = s3m::cmd('H');
            s.cell(r, ch).info = 0x42;
          }
    } else if (t == "-") {
      s.cut(row, ch);
      held_since = -1;
    } else {
      s.note(row, ch, instrument, key(t) + s.transpose(), volume);
      held_since = row;
    }
    row += step;
  }
  if (row > s3m::kRows) throw std::logic_error("melody runs past the pattern: " + tokens);
}

// Copies the notes of one channel to another `delay` rows later and quieter: a tape echo.
void echo(Section& s, int from_ch, int to_ch, int delay, int percent) {
  for (int row = s3m::kRows - 1 - delay; row >= 0; --row) {
    const Cell src = s.cell(row, from_ch);
    if (src.note == s3m::kNoNote) continue;
    Cell& dst = s.cell(row + delay, to_ch);
    dst = src;
    dst.command = 0;
    dst.info = 0;
    if (src.volume != s3m::kNoVolume) dst.volume = static_cast<std::uint8_t>(src.volume * percent / 100);
  }
}

// ---------------------------------------------------------------------------------------------
// Themes (in A minor; sections transpose them)

// Over Am F C G.
constexpr const char* kThemeA = "E5 . . D5 . C5 D5 . | C5 . A4 . . . - . | E5 . . D5 . C5 D5 . | G5 . . F5 E5 . D5 .";
// Over F G Em Am: the answer.
constexpr const char* kThemeA2 = "C5 . . A4 . C5 F5 . | E5 . . D5 . . B4 . | G4 . B4 . E5 . G5 . | A5 . . . . . - .";
// The hook, in sixteenths, over Am F C G.
constexpr const char* kHookA =
    "E5 . . E5 . . D5 . E5 . . . G5 . E5 . | D5 . . C5 . . A4 . C5 . . . - . . . | "
    "E5 . . E5 . . D5 . E5 . . . G5 . A5 . | B5 . . A5 . . G5 . D5 . . . - . . .";
// Its answer over F G Em Am.
constexpr const char* kHookB =
    "A5 . . G5 . . F5 . E5 . . . F5 . E5 . | D5 . . . B4 . . . D5 . E5 . G5 . . . | "
    "E5 . . D5 . . B4 . G4 . . . B4 . D5 . | A4 . . . C5 . E5 . A5 . . . . . - .";
// Over Am G F E: a falling sequence.
constexpr const char* kThemeC =
    "E5 . . F5 E5 . D5 C5 | D5 . . E5 D5 . C5 B4 | C5 . . D5 C5 . B4 A4 | G#4 . . . B4 . E5 .";
constexpr const char* kThemeC2 =
    "A5 . E5 . F5 E5 D5 C5 | B4 . D5 . E5 D5 C5 B4 | A4 . C5 . D5 C5 B4 A4 | G#4 . B4 . D5 . E5 .";
// Over F G Am Am.
constexpr const char* kThemeC3 = "A4 . C5 . F5 . E5 . | D5 . B4 . G4 . B4 . | C5 . . . E5 . . . | A5 . . . . . - .";
// Over Dm Am F E.
constexpr const char* kThemeC4 =
    "F5 . E5 . D5 . A4 . | C5 . E5 . A5 . E5 . | F5 . E5 . C5 . A4 . | G#4 . B4 . E5 . G#5 .";
// Over F C G Am.
constexpr const char* kThemeD = "C5 . A4 . C5 . F5 . | E5 . . D5 C5 . G4 . | B4 . D5 . G5 . F5 . | E5 . . . C5 . A4 .";
constexpr const char* kThemeD2 = "C6 . A5 . F5 . A5 . | G5 . E5 . C5 . E5 . | D5 . G5 . B5 . A5 . | A5 . . . E5 . - .";

// ---------------------------------------------------------------------------------------------
// The sections, one function per scene's positions.

// Level of the accent on a cue row (crash and stab above it, the kick at full).
constexpr int kCueAccent = 48;

class Composer {
 public:
  std::vector<Pattern> patterns;

  void add(Section& s) {
    const int pos = static_cast<int>(patterns.size());
    if (pos < kShowEndPosition) make_room(s, pos);
    patterns.push_back(s.pattern);
  }

  // Every row a scene acts on gets the full accent, and the rows around it make room for it:
  // the three rows before it lose their drums and stabs (a fill ends a beat early and a riser
  // stops, so the accent lands after a breath), and the hits up to four rows away play at half
  // level. The cues' rows come from the one list the cue report measures.
  static void make_room(Section& s, int pos) {
    std::set<int> cue_rows;
    for (const Cue& c : show_cues()) cue_rows.insert(s3m::kRows * c.position + c.row);
    for (const int at : cue_rows) {
      for (int d = -4; d <= 4; ++d) {
        const int g = at + d;
        if (d == 0 || g < 0 || g / s3m::kRows != pos || cue_rows.contains(g)) continue;
        const int row = g % s3m::kRows;
        const bool before = d < 0 && d >= -3;
        for (int ch : {kKickCh, kSnareCh, kTomCh, kCrashCh, kFxCh, kHatCh}) {
          Cell& cell = s.cell(row, ch);
          if (cell.note >= s3m::kNoteCut) continue;
          const int v = cell.volume == s3m::kNoVolume ? 64 : cell.volume;
          if (before && ch != kHatCh)
            cell = Cell{};
          else
            cell.volume = static_cast<std::uint8_t>(v / 2);
        }
        if (d == -3 && s.cell(row, kFxCh).empty() && sounding(s, row, kFxCh) == kRiser) s.cut(row, kFxCh);
        // The held parts dip for the row before the accent and come back with it, so that the
        // accent stands out of a full mix (within the pattern, where the level is known).
        if (d == -1 && row + 1 < s3m::kRows) {
          for (int ch : {kPad1Ch, kPad2Ch, kPad3Ch, kLeadCh, kEchoCh}) {
            const int held = held_volume(s, row, ch);
            if (held <= 0 || s.cell(row, ch).note != s3m::kNoNote) continue;
            s.cell(row, ch).volume = static_cast<std::uint8_t>(held / 3);
            Cell& next = s.cell(row + 1, ch);
            if (next.note == s3m::kNoNote && next.volume == s3m::kNoVolume)
              next.volume = static_cast<std::uint8_t>(held);
          }
        }
      }
    }
    for (const Cue& c : show_cues())
      if (c.position == pos) accent(s, c.row, kCueAccent);
  }

  // The volume of the note held on `ch` at `row` of this pattern (0 for none or unknown).
  static int held_volume(Section& s, int row, int ch) {
    for (int r = row; r >= 0; --r) {
      const Cell& c = s.cell(r, ch);
      if (c.note == s3m::kNoteCut) return 0;
      if (c.volume != s3m::kNoVolume) return c.volume;
      if (c.note != s3m::kNoNote) return 64;
    }
    return 0;
  }

  // The instrument whose note is sounding on `ch` at `row` of this pattern (0 for none).
  static int sounding(Section& s, int row, int ch) {
    for (int r = row; r >= 0; --r) {
      const Cell& c = s.cell(r, ch);
      if (c.note == s3m::kNoteCut) return 0;
      if (c.note != s3m::kNoNote) return c.instrument;
    }
    return 0;
  }

  // 0..4: the opening grows over the first three positions, fades on rows 46..63 of the
  // third, returns, fades again from position 4 and builds up to the beat.
  void opening() {
    {
      Section s({"Am", "F", "C", "G"});
      crash(s, 0, 24);
      s.note(0, kTomCh, kTom, 45, 40);
      pads(s, harmony_, 0, 64, 10);
      pads_ramp(s, 1, 32, 10, 22);
      arp(s, 16, 64, 2, 16);
      add(s);
    }
    {
      Section s({"Am", "F", "C", "G"});
      crash(s, 0, 30);
      hit(s, 0, 26);
      pads(s, harmony_, 0, 64, 22);
      bass(s, Bass::kLong, 0, 64, 36);
      arp(s, 0, 64, 2, 18);
      beat(s, Beat::kHats, 32, 64, 70);
      breathe(s, {kPad1Ch, kPad2Ch, kPad3Ch, kBassCh});
      add(s);
    }
    {
      Section s({"F", "G", "Em", "Am"});
      crash(s, 0, 36);
      hit(s, 0, 32);
      pads(s, harmony_, 0, 64, 22);
      bass(s, Bass::kLong, 0, 46, 38);
      arp(s, 0, 46, 2, 18);
      beat(s, Beat::kHats, 0, 46, 90);
      melody(s, kLeadCh, kLead, "C5 . . A4 . C5 F5 . | E5 . . D5 . . B4 . | G4 . B4 . E5 . G5 . | A5 . . . . . . .", 2,
             0, 26);
      // Rows 46..63: everything fades with the picture.
      s.cut(46, kBassCh);
      pads_ramp(s, 46, 64, 20, 2);
      s.ramp(kLeadCh, 46, 64, 24, 0);
      arp(s, 46, 64, 2, 10);
      s.ramp(kEchoCh, 46, 64, 10, 2);
      add(s);
    }
    {
      Section s({"Am", "F", "C", "G"});
      crash(s, 0, 40);
      hit(s, 0, 38);
      pads(s, harmony_, 0, 64, 22);
      bass(s, Bass::kEighths, 0, 64, 38);
      arp(s, 0, 64, 2, 18);
      beat(s, Beat::kHats, 0, 64, 100);
      for (int row = 0; row < 64; row += 8) s.drum(row, kKickCh, kKick, 34);
      melody(s, kLeadCh, kLead, kThemeA, 2, 0, 28);
      add(s);
    }
    {
      Section s({"Am", "Am", "F", "E"});
      pads(s, harmony_, 0, 64, 20);
      pads_ramp(s, 1, 18, 20, 6);
      pads_ramp(s, 18, 32, 6, 6);
      pads_ramp(s, 32, 64, 8, 24);
      bass(s, Bass::kLong, 0, 18, 34);
      s.ramp(kBassCh, 1, 18, 34, 0);
      s.cut(18, kBassCh);
      melody(s, kLeadCh, kLead, "A5 . . . . . . . | - . . . . . . .", 2, 0, 24);
      s.ramp(kLeadCh, 1, 16, 24, 4);
      bass(s, Bass::kEighths, 32, 64, 36);
      for (int row = 32; row < 64; row += 4) s.drum(row, kKickCh, kKick, 30 + (row - 32));
      fill(s, Fill::kSnareEighths, 40, 56);
      fill(s, Fill::kSnareRoll, 56, 64);
      riser(s, 64, 32, 40);
      add(s);
    }
  }

  // 5..7: the beat arrives; stage changes at rows 24, 32, 56 of 5 and 1, 24, 56 of 6; a
  // breakdown through 7 that rises into its row 24.
  void arrival() {
    {
      Section s({"Am", "F", "C", "G"});
      beat(s, Beat::kFour);
      bass(s, Bass::kOctaves);
      pads(s, harmony_);
      arp(s, 0, 64, 2, 16);
      melody(s, kLeadCh, kLead, kThemeA, 2, 0, 34);
      accent(s, 0, 42);
      accent(s, 24);
      accent(s, 32);
      fill(s, Fill::kToms, 48, 56);
      accent(s, 56, 38);
      add(s);
    }
    {
      Section s({"F", "G", "Em", "Am"});
      beat(s, Beat::kFour);
      bass(s, Bass::kOctaves);
      pads(s, harmony_);
      arp(s, 0, 64, 2, 16);
      melody(s, kLeadCh, kLead, kThemeA2, 2, 0, 34);
      // The stage change comes one row after the downbeat: the bar starts without its kick
      // and lands, pushed, on the stab.
      s.clear(0, kKickCh);
      accent(s, 1);
      accent(s, 24);
      fill(s, Fill::kSnareRoll, 48, 56);
      accent(s, 56);
      fill(s, Fill::kToms, 60, 64);
      add(s);
    }
    {
      Section s({"Dm", "Am", "F", "E"});
      // The breakdown starts on a crash; the riser takes the stab's channel from here.
      crash(s, 0, 44);
      s.drum(0, kKickCh, kKick, 56);
      pads(s, harmony_, 0, 64, 24);
      bass(s, Bass::kLong, 0, 24, 40);
      riser(s, 24, 24, 44);
      melody(s, kEchoCh, kBell, "F5 . . . E5 . . . | C5 . . . . . . .", 4, 0, 22);
      accent(s, 24, 48);
      beat(s, Beat::kHalf, 24, 48);
      bass(s, Bass::kEighths, 24, 64, 40);
      melody(s, kLeadCh, kLead, "C5 . . . . . A4 . | C5 . . . B4 . . . | G#4 . . . B4 . E5 .", 2, 16, 28);
      for (int row = 48; row < 64; row += 4) s.drum(row, kKickCh, kKick, 58);
      fill(s, Fill::kSnareRoll, 48, 64);
      add(s);
    }
  }

  // 8..11: the main groove and its hook; flashes at rows 12, 24, 32, 48, 56 of 8 and 10,
  // row 32 of 9; from row 32 of 11 the music winds down.
  void groove() {
    for (int pass = 0; pass < 2; ++pass) {
      {
        Section s({"Am", "F", "C", "G"});
        beat(s, Beat::kBreak);
        bass(s, pass == 0 ? Bass::kSyncopated : Bass::kOctaves);
        pads(s, harmony_, 0, 64, 18);
        melody(s, kLeadCh, kLead, kHookA, 1, 0, 36);
        if (pass == 0)
          echo(s, kLeadCh, kEchoCh, 3, 40);
        else
          arp(s, 0, 64, 1, 14);
        accent(s, 0, 44);
        for (int row : {12, 24}) hit(s, row, 44), crash(s, row, 34);
        accent(s, 32);
        accent(s, 48);
        fill(s, Fill::kSnareEighths, 52, 56);
        accent(s, 56);
        add(s);
      }
      {
        Section s({"F", "G", "Em", "Am"});
        beat(s, Beat::kBreak);
        bass(s, pass == 0 ? Bass::kSyncopated : Bass::kOctaves);
        pads(s, harmony_, 0, 64, 18);
        melody(s, kLeadCh, kLead, kHookB, 1, 0, 36);
        if (pass == 0) {
          echo(s, kLeadCh, kEchoCh, 3, 40);
          fill(s, Fill::kToms, 24, 32);
          accent(s, 32);
          fill(s, Fill::kSnareRoll, 56, 64);
        } else {
          arp(s, 0, 32, 1, 14);
          fill(s, Fill::kSnareEighths, 24, 32);
          accent(s, 32, 44);
          // Winding down: the drums stop, the rest fades over the last two bars.
          for (int row = 33; row < 64; ++row)
            for (int ch : {kKickCh, kSnareCh, kHatCh}) s.clear(row, ch);
          s.clear(48, kPad1Ch), s.clear(48, kPad2Ch), s.clear(48, kPad3Ch);
          pads_ramp(s, 33, 64, 18, 4);
          bass(s, Bass::kLong, 32, 64, 36);
          s.ramp(kBassCh, 33, 64, 36, 6);
          s.ramp(kLeadCh, 33, 64, 36, 10);
          melody(s, kEchoCh, kBell, "A5 . E5 . C5 . A4 . | E5 . C5 . A4 . E4 .", 2, 32, 18);
        }
        add(s);
      }
    }
  }

  // 12..13: quiet; the bell carries a slow tune over the pads.
  void quiet() {
    {
      Section s({"Dm", "Am", "F", "E"});
      crash(s, 0, 22);
      s.note(0, kTomCh, kTom, 38, 36);
      pads(s, harmony_, 0, 64, 12);
      bass(s, Bass::kLong, 0, 64, 22);
      melody(s, kEchoCh, kBell, "F5 . E5 . | C5 . . . | A4 . C5 . | B4 . . .", 4, 0, 24);
      melody(s, kLeadCh, kBell, "- . . . | - . . . | - . . . | E4 . .", 4, 2, 14);
      add(s);
    }
    {
      Section s({"Dm", "Am", "E", "E"});
      pads(s, harmony_, 0, 64, 12);
      bass(s, Bass::kLong, 0, 64, 22);
      melody(s, kEchoCh, kBell, "D5 . F5 . | E5 . . . | B4 . G#4 . | B4 . E5 .", 4, 0, 24);
      beat(s, Beat::kHats, 48, 64, 60);
      riser(s, 64, 16, 34);
      fill(s, Fill::kSnareEighths, 56, 64);
      add(s);
    }
  }

  // 14..18: a new groove; the stab on row 3 of 15..18 moves the picture on.
  void falling() {
    static constexpr const char* kChords[5][4] = {{"Am", "G", "F", "E"},
                                                  {"Am", "G", "F", "E"},
                                                  {"F", "G", "Am", "Am"},
                                                  {"Dm", "Am", "F", "E"},
                                                  {"Am", "G", "F", "E"}};
    static constexpr const char* kTunes[5] = {nullptr, kThemeC, kThemeC3, kThemeC4, kThemeC2};
    for (int i = 0; i < 5; ++i) {
      Section s({kChords[i][0], kChords[i][1], kChords[i][2], kChords[i][3]});
      beat(s, i == 0 ? Beat::kHalf : Beat::kBreak);
      bass(s, Bass::kSyncopated);
      pads(s, harmony_, 0, 64, i == 0 ? 14 : 18);
      if (kTunes[i] != nullptr) {
        melody(s, kLeadCh, kLead, kTunes[i], 2, 0, 34);
        echo(s, kLeadCh, kEchoCh, 3, 38);
      } else {
        arp(s, 0, 64, 2, 16);
      }
      accent(s, 0, i == 0 ? 44 : 38);
      if (i > 0) accent(s, 3, 46);
      if (i == 0 || i == 2)
        fill(s, Fill::kToms, 56, 64);
      else
        fill(s, Fill::kSnareEighths, 56, 64);
      add(s);
    }
  }

  // 19..21: fades in from black on a half-time beat; the change on row 3 of 20 starts the
  // full groove.
  void weekday() {
    {
      Section s({"F", "C", "G", "Am"});
      crash(s, 0, 30);
      pads(s, harmony_, 0, 64, 10);
      pads_ramp(s, 1, 32, 10, 20);
      beat(s, Beat::kHalf, 0, 64, 80);
      bass(s, Bass::kLong, 0, 64, 38);
      arp(s, 0, 64, 2, 18);
      fill(s, Fill::kSnareEighths, 56, 64);
      add(s);
    }
    {
      Section s({"F", "C", "G", "Am"});
      beat(s, Beat::kHalf, 0, 3);
      pads(s, harmony_, 0, 64, 20);
      bass(s, Bass::kLong, 0, 3, 38);
      accent(s, 3, 48);
      beat(s, Beat::kFour, 4, 64);
      s.clear(4, kKickCh);  // the accent's kick still rings
      bass(s, Bass::kOctaves, 4, 64);
      melody(s, kLeadCh, kLead, kThemeD, 2, 0, 34);
      echo(s, kLeadCh, kEchoCh, 3, 38);
      fill(s, Fill::kToms, 60, 64);
      add(s);
    }
    {
      Section s({"F", "C", "G", "Am"});
      beat(s, Beat::kFour);
      bass(s, Bass::kOctaves);
      pads(s, harmony_);
      melody(s, kLeadCh, kLead, kThemeD2, 2, 0, 32);
      arp(s, 0, 64, 1, 12);
      accent(s, 0, 42);
      fill(s, Fill::kSnareRoll, 56, 64);
      add(s);
    }
  }

  // 22..23: a stab every eight rows until row 24 of 23, then a short breath.
  void hammer() {
    {
      Section s({"Am", "F", "C", "G"});
      beat(s, Beat::kDrive);
      bass(s, Bass::kSixteenths, 0, 64, 40);
      pads(s, harmony_, 0, 64, 18);
      melody(s, kLeadCh, kLead, kHookA, 1, 0, 34);
      for (int row = 0; row < 64; row += 8) stab_or_accent(s, row);
      add(s);
    }
    {
      Section s({"F", "G", "E", "E"});
      beat(s, Beat::kDrive, 0, 32);
      bass(s, Bass::kSixteenths, 0, 32, 40);
      pads(s, harmony_, 0, 64, 18);
      melody(s, kLeadCh, kLead,
             "A5 . . G5 . . F5 . E5 . . . F5 . E5 . | D5 . . . B4 . . . D5 . E5 . G5 . . . | "
             "G#5 . . . E5 . . . B4 . . . G#4 . . . | E5 . . . . . . . - . . . . . . .",
             1, 0, 34);
      for (int row = 0; row <= 24; row += 8) stab_or_accent(s, row);
      bass(s, Bass::kLong, 32, 64, 36);
      arp(s, 32, 64, 2, 16);
      beat(s, Beat::kHats, 32, 56, 80);
      fill(s, Fill::kToms, 56, 64);
      breathe(s, {kPad1Ch, kPad2Ch, kPad3Ch, kBassCh});
      add(s);
    }
  }

  // 24..25: lighter, with an echoing tune; from row 48 of 25 it swells towards the climax.
  void rays() {
    {
      Section s({"F", "C", "Dm", "Am"});
      crash(s, 0, 40);
      hit(s, 0, 36);
      beat(s, Beat::kHalf, 0, 64, 85);
      bass(s, Bass::kEighths, 0, 64, 38);
      pads(s, harmony_, 0, 64, 18);
      melody(s, kLeadCh, kLead, "A4 . . . C5 . F5 . | E5 . . . . . G4 . | A4 . . . D5 . F5 . | E5 . . . . . . .", 2, 0,
             30);
      echo(s, kLeadCh, kEchoCh, 6, 45);
      add(s);
    }
    {
      Section s({"F", "G", "Em", "F#"});
      beat(s, Beat::kHalf, 0, 48, 85);
      bass(s, Bass::kEighths, 0, 48, 38);
      pads(s, harmony_, 0, 64, 18);
      melody(s, kLeadCh, kLead, "A5 . . . G5 . F5 . | D5 . . . B4 . G4 . | B4 . . . E5 . G5 . | F#5 . . . . . . .", 2,
             0, 30);
      echo(s, kLeadCh, kEchoCh, 6, 45);
      // The swell: riser, rolling snare, kick on every beat, everything rising.
      riser(s, 64, 16, 48);
      bass(s, Bass::kSixteenths, 48, 64, 38);
      for (int row = 48; row < 64; row += 4) s.drum(row, kKickCh, kKick, 50 + (row - 48));
      fill(s, Fill::kSnareRoll, 48, 64);
      pads_ramp(s, 48, 64, 18, 30);
      s.ramp(kLeadCh, 49, 64, 26, 40);
      add(s);
    }
  }

  // 26..27: the climax a tone higher and louder than the groove, everything doubled; a crash
  // on every sixteenth row. Position 27 closes on a cadence: the dominant in its third bar,
  // the tonic on row 48 with the last accent, then everything rings out before position 28,
  // where the show stops.
  void sun() {
    {
      Section s({"Am", "F", "C", "G"}, 2);
      beat(s, Beat::kDrive);
      bass(s, Bass::kOctaves);
      pads(s, harmony_, 0, 64, 36);
      melody(s, kLeadCh, kLead, kThemeA, 2, 0, 44);
      // A held second voice under the tune: more body, no more onsets.
      melody(s, kEchoCh, kLead, "C5 . A4 . G4 . B4 .", 8, 0, 26);
      breathe(s, {kPad1Ch, kPad2Ch, kPad3Ch, kLeadCh, kEchoCh});
      add(s);
    }
    {
      Section s({"F", "G", "E", "Am"}, 2);
      beat(s, Beat::kDrive, 0, 48);
      bass(s, Bass::kOctaves, 0, 32);
      bass(s, Bass::kSixteenths, 32, 48, 42);
      pads(s, harmony_, 0, 49, 36);
      melody(s, kLeadCh, kLead,
             "A5 . . G5 . . F5 . E5 . . . F5 . E5 . | D5 . . . B4 . . . D5 . E5 . G5 . . . | "
             "G#5 . . . E5 . . . B4 . . . D5 . . . | A5 . . . . . . . . . . . . . . -",
             1, 0, 44);
      melody(s, kEchoCh, kLead,
             "A4 . . . . . . . . . . . . . . . | B4 . . . . . . . . . . . . . . . | "
             "B4 . . . . . . . G#4 . . . . . . . | E5 . . . . . . . . . . . . . . -",
             1, 0, 26);
      // The last chord: bass and pads held from the accent, all fading to nothing by row 62.
      bass(s, Bass::kLong, 48, 49, 44);
      s.ramp(kBassCh, 49, 62, 44, 0);
      pads_ramp(s, 49, 62, 34, 0);
      s.ramp(kEchoCh, 49, 62, 24, 0);
      s.ramp(kLeadCh, 49, 62, 40, 0);
      for (int ch : {kBassCh, kPad1Ch, kPad2Ch, kPad3Ch}) s.cut(63, ch);
      add(s);
    }
  }

  // 28..29: after the show's end; only a player that goes on hears them: a soft echo of the
  // last chord on the bell, dying away.
  void ending() {
    {
      Section s({"A", "A", "A", "A"}, 2);
      melody(s, kEchoCh, kBell, "A5 . E5 . C#5 . A4 . | C#5 . . . . . . . | . . . . . . . .", 2, 8, 14);
      pads(s, harmony_, 8, 9, 6);
      pads_ramp(s, 9, 64, 6, 0);
      add(s);
    }
    {
      Section s({"A", "A", "A", "A"}, 2);
      melody(s, kEchoCh, kBell, "C#5 . . . A4 . . . | E4 . . . . . . .", 4, 0, 8);
      for (int ch : {kPad1Ch, kPad2Ch, kPad3Ch}) s.cut(0, ch);
      add(s);
    }
  }

 private:
  Harmony harmony_;
};

}  // namespace

s3m::Module compose() {
  s3m::Module m;
  m.name = "piisli";
  m.speed = 6;
  m.tempo = 125;  // 0.12 s a row, four rows a beat
  static constexpr std::uint8_t kPan[kChannelCount] = {8, 7, 11, 4, 8, 3, 8, 12, 6, 10, 8, 5};
  for (std::uint8_t pan : kPan) m.channels.push_back(s3m::Channel{pan});
  m.samples = make_instruments();

  Composer c;
  c.opening();
  c.arrival();
  c.groove();
  c.quiet();
  c.falling();
  c.weekday();
  c.hammer();
  c.rays();
  c.sun();
  c.ending();
  m.patterns = std::move(c.patterns);
  for (std::size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<std::uint8_t>(i));
  return m;
}

}  // namespace piisli
