#pragma once
// The command line, parsed once (host/command_line.h) and handed to the session that runs.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/present/filter.h"

namespace app {

struct Size {
    int width = 0;
    int height = 0;
};

struct Options {
    std::vector<std::string> showArgs;                 // parameters passed to the show ("nosound" as the first)
    std::optional<std::string> dataFile;               // --data
    std::optional<std::string> musicFile;              // --music
    int fps = 35;                                      // --fps: refreshes per second (0: unpaced)
    bool fpsDisplay = false;                           // --fps display: the front end sets fps to the display's rate
    bool vsync = true;                                 // --vsync on|off: present in step with the display
    std::optional<int> startScene;                     // --start SCENE: the scene's index, 0..9
    std::optional<double> startSeconds;                // --start TIME: seconds of music from the first refresh
    std::optional<std::pair<int, int>> startOrderRow;  // --start ORDER/ROW
    std::string startText;                             // --start as given, for the messages that refuse it
    std::optional<std::string> makeSnapshots;          // --make-snapshots DIR
    std::optional<std::uint64_t> frames;               // --frames N: end (as Esc does) after N refreshes
    bool stats = false;                                // --stats
    bool deterministic = false;                        // --deterministic
    bool headless = false;                             // --headless
    bool fullscreen = false;                           // --fullscreen
    std::optional<Size> window;                        // --window WxH
    present::Filter filter = present::kDefaultFilter;  // --filter NAME
    std::uint16_t emsPages = 256;                      // --ems-pages
    std::optional<std::string> tracePath;              // --trace FILE
    std::optional<std::string> recordOut;              // --record OUT (.mp4, .mkv or a directory)
    bool overwrite = false;                            // --overwrite: --record may replace an existing video
    Size recordSize{1280, 960};                        // --size WxH
    bool timedemo = false;                             // --timedemo
};

// Whether the run follows the deterministic clock: --deterministic, and recording and the timedemo,
// which always do.
inline bool deterministicClock(const Options& options) {
    return options.deterministic || options.recordOut || options.timedemo;
}

}  // namespace app
