#pragma once
// Screenshots: the picture on the screen now, at display aspect, as demo33-NNNN.png.
#include <filesystem>
#include <string>

#include "host/options.h"

namespace platform {
class Machine;
}

namespace app {

// The size screenshots are taken at: 4:3, every source column four pixels wide.
inline constexpr Size kScreenshotSize{1280, 960};

// Saves the current picture scaled to `size` as the next free demo33-NNNN.png (from 0001) in
// `dir`. The file appears complete or not at all, and never replaces an existing one. Returns
// the path written, or an empty path with `error` set.
// Saves the current picture at display aspect as a numbered PNG in the current directory;
// returns the path written, or an empty string (with `error` set) on failure.
std::string saveScreenshot(const platform::Machine& machine, std::string& error);

std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const platform::Machine& machine, Size size,
                                       std::string& error);

}  // namespace app
