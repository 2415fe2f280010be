// The show's music: a module of 30 order positions whose sections follow the scenes, with
// accents on the positions and rows where the pictures change.
#pragma once

#include "demo33/facts.h"
#include "s3m.h"

namespace piisli {

// The show runs until the music reaches this order position; the module goes on past it.
inline constexpr int kShowEndPosition = demo33::kFinalPosition;

enum Channel : int {
  kKickCh,
  kSnareCh,
  kHatCh,
  kCrashCh,
  kBassCh,
  kPad1Ch,
  kPad2Ch,
  kPad3Ch,
  kLeadCh,
  kEchoCh,
  kFxCh,
  kTomCh,
  kChannelCount
};

s3m::Module compose();

}  // namespace piisli
