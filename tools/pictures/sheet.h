// Looking at the art: every picture rendered as its scene shows it (through the palette the
// scene sees it with, with the scene's own adjustment of the pixels), and a contact sheet of all
// 22 written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/archive.h"

namespace demo33::pictures {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 8-bit red, green, blue per pixel, row-major
};

// The palette picture n is seen through in its scene.
Palette view_palette(int n, const std::vector<Picture>& pictures);
// Picture n's pixels as its scene uses them (picture 3's dot region raised by 41, the texture
// of picture 7 brightened by 10).
Canvas view_pixels(int n, const Picture& picture);
// Picture n as seen, 320 x 200.
Image render_view(int n, const std::vector<Picture>& pictures);
// All pictures as seen, in a grid with a caption under each; `scale` enlarges every pixel.
Image contact_sheet(const std::vector<Picture>& pictures, int scale = 1);

// Writes an 8-bit RGB PNG (through a temporary file). Throws std::runtime_error on failure.
void write_png(const std::string& path, const Image& image);

// Writes `width` x `height` 8-bit pixels of `channels` bytes each (3: RGB, 4: RGBA), line 0 first,
// as a PNG under PATH.tmp, then renames it into place, so a file is whole or not there. Throws
// std::runtime_error on failure.
void write_png_pixels(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels);

}  // namespace demo33::pictures
