#pragma once
// The show in a window or headless, with the music on the audio device or the silent device,
// or on the deterministic clock.
#include <ostream>
#include <string>

#include "host/options.h"
#include "host/present/filter.h"

namespace app {

// Plays the whole show; returns the exit code.
int runShow(const Options& options, std::ostream& out, std::ostream& errors);
// --make-snapshots DIR: the whole show headless on the deterministic clock at the options' fps,
// its snapshots written to DIR/demo33-FPSfps.snapshots (host/snapshots.h). Returns the exit code.
int makeSnapshots(const Options& options, std::ostream& out, std::ostream& errors);

// The window's title, e.g. "demo33 - kellik (6/10) - 35 fps - crt", with " - paused" while it is;
// the scene is left out before the first one starts (scene -1). The filter asked for is named,
// and when the window is too small for it, the one drawn instead: "crt (window too small, drawn
// sharp)". Plain ASCII, so that it reads the same in every title bar, also where the window system
// takes titles as Latin-1.
std::string windowTitle(int scene, int fps, bool paused, present::Filter filter, present::Filter drawn);

}  // namespace app
