// In-memory model of a Scream Tracker 3 module and the writer that turns it into .s3m bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s3m {

inline constexpr int kRows = 64;         // every S3M pattern has 64 rows
inline constexpr int kMaxChannels = 32;  // channel settings bytes in the header

inline constexpr std::uint8_t kNoNote = 255;
inline constexpr std::uint8_t kNoteCut = 254;
inline constexpr std::uint8_t kNoVolume = 255;  // the volume field is left out of the cell

// Order list values with a meaning of their own.
inline constexpr std::uint8_t kOrderMarker = 254;
inline constexpr std::uint8_t kOrderEnd = 255;

// Effect letters as command bytes (letter - 0x40).
constexpr std::uint8_t cmd(char letter) { return static_cast<std::uint8_t>(letter - 0x40); }

// Note byte: high nibble octave, low nibble semitone; 0x40 plays a sample at its C2Spd.
constexpr std::uint8_t note_byte(int octave, int semitone) {
  return static_cast<std::uint8_t>((octave << 4) | semitone);
}

// Note byte for a MIDI key number, with MIDI 60 (middle C) mapped to 0x40.
constexpr std::uint8_t midi_note(int key) { return note_byte(key / 12 - 1, key % 12); }

struct Cell {
  std::uint8_t note = kNoNote;
  std::uint8_t instrument = 0;  // 1-based; 0 keeps the channel's instrument
  std::uint8_t volume = kNoVolume;
  std::uint8_t command = 0;  // 0 = none, 1..26 = A..Z
  std::uint8_t info = 0;

  bool empty() const { return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0; }
  bool operator==(const Cell&) const = default;
};

struct Pattern {
  std::array<std::array<Cell, kMaxChannels>, kRows> rows{};
  Cell& at(int row, int channel) { return rows.at(row).at(channel); }
  const Cell& at(int row, int channel) const { return rows.at(row).at(channel); }
};

// One PCM sample. Data is kept as signed 16-bit; an 8-bit sample keeps the high byte.
struct Sample {
  std::string name;      // shown by trackers; up to 27 characters are kept
  std::string filename;  // DOS 8.3 name, informational; up to 12 characters
  std::vector<std::int16_t> pcm;
  bool sixteen_bit = true;
  bool loop = false;
  std::uint32_t loop_begin = 0;
  std::uint32_t loop_end = 0;  // exclusive
  std::uint8_t volume = 64;    // default volume 0..64
  std::uint32_t c2spd = 8363;  // playback rate of note 0x40
};

struct Channel {
  std::uint8_t pan = 8;  // 0 (left) .. 15 (right)
};

struct Module {
  std::string name;
  std::uint8_t speed = 6;    // ticks per row
  std::uint8_t tempo = 125;  // BPM; a tick lasts 2.5 / tempo seconds
  std::uint8_t global_volume = 64;
  std::vector<Channel> channels;     // 1..16 channels, used in order from 0
  std::vector<std::uint8_t> orders;  // pattern indices (or marker 254); the writer pads with 255
  std::vector<Pattern> patterns;
  std::vector<Sample> samples;  // instrument n in a cell is samples[n - 1]
};

// Pattern data as stored in the file: length word included, rows of packed cells.
std::vector<std::uint8_t> pack_pattern(const Pattern& pattern, int num_channels);

// The whole file. Throws std::invalid_argument for a module that cannot be written
// (too many channels/samples/patterns, values out of range, data beyond the format's reach).
std::vector<std::uint8_t> write(const Module& module);

}  // namespace s3m
