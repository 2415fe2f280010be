// The picture archive "data.dat" that ships beside the program: 22 picture records (10 header
// bytes, a 768-byte palette, 64,000 pixels), then bare 768-byte palettes numbered from 1.
// Everything here is computed, so the same build always writes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace demo33::pictures {

constexpr int kPictures = 22;
constexpr int kPaletteRecords = 22;
constexpr std::size_t kHeaderBytes = 10;
constexpr std::size_t kPaletteBytes = 768;
constexpr std::size_t kPixelBytes = 64000;
constexpr std::size_t kRecordBytes = kHeaderBytes + kPaletteBytes + kPixelBytes;  // 64,778
constexpr std::size_t kPaletteSection = kPictures * kRecordBytes;                 // 1,425,116
constexpr std::size_t kArchiveBytes = kPaletteSection + kPaletteRecords * kPaletteBytes;

struct Picture {
  Palette palette{};
  Canvas pixels;
};

// Picture n (0..21) as stored: its palette and its pixels.
Picture make_picture(int n);
std::vector<Picture> make_pictures();

// Palette record m (1..kPaletteRecords).
Palette make_palette_record(int m);

std::vector<std::uint8_t> build_archive(const std::vector<Picture>& pictures);
std::vector<std::uint8_t> build_archive();

// Writes the bytes to a temporary file beside `path`, then renames it over `path`, so a reader
// never finds a half-written file. Throws std::runtime_error naming the file and the cause.
void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace demo33::pictures
