#pragma once
// Rendering the show without a window: to a video or a folder of frames, or as fast as
// possible to measure speed. Screenshots of the window use the same picture scaling.
#include <string>

#include "app/options.h"

namespace platform {
class Machine;
}

namespace app {

// --record OUT: the whole show in deterministic mode, one frame per refresh. Returns the exit code.
int runRecord(const Options& options);

// --timedemo: the deterministic show with no output, timed per scene. Returns the exit code.
int runTimedemo(const Options& options);

// Saves the current picture at display aspect as a numbered PNG in the current directory;
// returns the path written, or an empty string (with `error` set) on failure.
std::string saveScreenshot(const platform::Machine& machine, std::string& error);

}  // namespace app
