#pragma once
// --record OUT: the show rendered to a video or a folder of frames, on the deterministic clock and
// as fast as the machine allows.
#include "host/options.h"

namespace app {

// The whole show in deterministic mode, one frame per refresh. Returns the exit code.
int runRecord(const Options& options);

}  // namespace app
