#pragma once
// Writing and reading 8-bit RGB pictures as PNG files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x height x 3, line 0 first
};

// Writes `rgb` (width x height x 3 bytes) to an open file. `level` is the zlib level (0..9):
// low for video frames, where speed matters, high for screenshots. On failure returns false
// with `error` set.
bool writePng(std::FILE* file, const std::uint8_t* rgb, int width, int height, int level, std::string& error);

// Writes the picture to `path` through a temporary file beside it, so `path` is either the
// whole picture or untouched.
bool writePngFile(const std::filesystem::path& path, const std::uint8_t* rgb, int width, int height, int level,
                  std::string& error);

// Reads a PNG as 8-bit RGB (for tests and tools). On failure returns false with `error` set.
bool readPng(const std::filesystem::path& path, RgbImage& image, std::string& error);

}  // namespace app
