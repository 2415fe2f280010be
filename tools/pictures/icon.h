// The program's icon for desktop menus: the glowing spiral of the first picture, as the opening
// scene shows it, cut to a square around its centre of light at the screen's 4:3 aspect and
// given rounded, transparent corners.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/archive.h"

namespace demo33::pictures {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit red, green, blue, alpha per pixel, row-major
};

// The icon at `size` x `size` pixels (16..1024), from the pictures of the archive.
RgbaImage make_icon(const std::vector<Picture>& pictures, int size);

// Writes an 8-bit RGBA PNG (through a temporary file). Throws std::runtime_error on failure.
void write_png_rgba(const std::string& path, const RgbaImage& image);

// Writes a Windows icon file holding the images (each at most 256 x 256, stored as PNG), for the
// program's resources (through a temporary file). Throws std::runtime_error on failure.
void write_ico(const std::string& path, const std::vector<RgbaImage>& images);

// Writes the image as a C++ header of its RGBA bytes (namespace demo33_icon: kWidth, kHeight,
// kRgba), so that the program carries its window icon (through a temporary file). Throws
// std::runtime_error on failure.
void write_rgba_header(const std::string& path, const RgbaImage& image);

}  // namespace demo33::pictures
