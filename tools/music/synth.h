// The module's instruments, synthesised from code: drums, cymbals, bass, pad, lead, bell, stab, riser.
#pragma once

#include <cstdint>
#include <vector>

#include "s3m.h"

namespace synth {

// Instrument numbers as pattern cells name them (1-based, in the order make_instruments returns).
enum Instrument : std::uint8_t {
  kKick = 1,
  kSnare,
  kHatClosed,
  kHatOpen,
  kCrash,
  kTom,
  kBass,
  kPad,
  kLead,
  kBell,
  kHit,
  kRiser,
  kInstrumentCount = kRiser
};

// Pitched instruments sound middle C (MIDI 60) at note byte 0x40; drums play at that note too.
inline constexpr double kMiddleC = 261.6255653005986;

// How many rows the riser lasts at note 0x40 (speed 6, tempo 125), so callers can time it.
inline constexpr int kRiserRows = 16;
inline constexpr double kRowSeconds = 0.12;

std::vector<s3m::Sample> make_instruments();

// Cycle length in frames of a pitched instrument: its C2Spd is kMiddleC times this.
int cycle_frames(Instrument instrument);

}  // namespace synth
