#pragma once
// The show in a window or headless, with the music on the audio device or the silent device,
// or on the deterministic clock.
#include <ostream>

#include "host/options.h"

namespace app {

// Plays the whole show; returns the exit code.
int runShow(const Options& options, std::ostream& out, std::ostream& errors);

}  // namespace app
