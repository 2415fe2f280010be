/*
 * Renders each picture as its scene shows it and writes PNGs. view_palette chooses the palette the
 * scene uses, view_pixels applies the scene's shift of the pixel values, and render_view maps each
 * index through the palette to 8-bit RGB. contact_sheet lays out every view four to a row with a
 * caption under each. write_png_pixels encodes through libpng into a temporary file and renames it
 * only when every step has succeeded.
 */
#include "tools/pictures/sheet.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tools/pictures/font.h"
#include "tools/pictures/palettes.h"

namespace demo33::pictures {

namespace {

// Indexed by picture number and set under each picture's cell.
constexpr const char* kCaptions[kPictures] = {
    "0 ALKU GLOW",       "1 ALKU TEXT",   "2 ALKU PALETTE",    "3 VERTOKI DOT",         "4 VERTOKI CUT-OUTS",
    "5 FADE FROM WHITE", "6 MAP: SWIRL",  "7 KILLI TEXTURE",   "8 KILLI STAMPS",        "9 TRANGI / KURTTU",
    "10 ARKIPAIVA MASK", "11 MAP: WORDS", "12 SORKKI PALETTE", "13 SORKKI PANELS",      "14 VERTOKI FINALE",
    "15 TRANGI STAMPS",  "16 MAP: ROWS",  "17 MAP: COLUMNS",   "18 KELLIK / ARKIPAIVA", "19 MAP: RIDGES",
    "20 TYRAVYO I",      "21 TYRAVYO II",
};

// Scales a 6-bit component to 8 bits with rounding: 63 gives 255 and 32 gives (8160 + 31) / 63 =
// 130.
std::uint8_t to8(std::uint8_t c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }

}  // namespace

// Pictures 0 and 1 borrow picture 2's stored palette, and 10 and 18 and 12 and 13 derive theirs
// from one stored picture. Every other picture uses its own, and at() throws when the vector is
// too short.
Palette view_palette(int n, const std::vector<Picture>& pictures) {
  switch (n) {
    case 0:
    case 1:
    case 2:
      return pictures.at(2).palette;
    case 3:
    case 4:
    case 14:
      return palette_vertoki();
    case 7:
    case 8:
      return view_killi();
    case 9:
      return view_kurttu();
    case 15:
      return record_trangi();
    case 10:
    case 18:
      return view_arkipaiva(pictures.at(10).palette);
    case 12:
    case 13:
      return view_sorkki(pictures.at(12).palette);
    case 20:
    case 21:
      return view_tyravyo();
    default:
      return pictures.at(static_cast<std::size_t>(n)).palette;
  }
}

Canvas view_pixels(int n, const Picture& picture) {
  Canvas c = picture.pixels;
  auto& b = c.bytes();
  if (n == 3)
    for (std::size_t k = 0; k <= 4000; ++k) b[k] = static_cast<std::uint8_t>(b[k] + 41);
  if (n == 7)
    for (auto& v : b) v = static_cast<std::uint8_t>(v + 10);
  return c;
}

Image render_view(int n, const std::vector<Picture>& pictures) {
  const Palette pal = view_palette(n, pictures);
  const Canvas c = view_pixels(n, pictures.at(static_cast<std::size_t>(n)));
  Image img{kWidth, kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kPixelCount) * 3)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(kPixelCount); ++i)
    for (std::size_t k = 0; k < 3; ++k) img.rgb[3 * i + k] = to8(pal[3 * c.bytes()[i] + k]);
  return img;
}

Image contact_sheet(const std::vector<Picture>& pictures, int scale) {
  constexpr int kColumns = 4, kGap = 12, kCaption = 16;
  // Rounds up: 22 pictures in 4 columns give 6 rows.
  const int rows = (kPictures + kColumns - 1) / kColumns;
  // At scale 1 a cell is 332 x 228, so the sheet is 4 * 332 + 12 = 1340 wide and 6 * 228 + 12 =
  // 1380 high.
  const int cell_w = kWidth * scale + kGap, cell_h = kHeight * scale + kCaption + kGap;
  Image sheet{kColumns * cell_w + kGap, rows * cell_h + kGap, {}};
  // Fills with dark grey 24 on every channel, which the gaps and captions show through.
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 3, 24);
  const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width) + static_cast<std::size_t>(x)) * 3;
    sheet.rgb[i] = r, sheet.rgb[i + 1] = g, sheet.rgb[i + 2] = b;
  };
  for (int n = 0; n < kPictures; ++n) {
    const int ox = kGap + (n % kColumns) * cell_w, oy = kGap + (n / kColumns) * cell_h;
    const Image view = render_view(n, pictures);
    for (int y = 0; y < kHeight * scale; ++y)
      for (int x = 0; x < kWidth * scale; ++x) {
        // Nearest neighbour: every enlarged pixel reads source pixel (x / scale, y / scale).
        const std::size_t i = (static_cast<std::size_t>(y / scale) * kWidth + static_cast<std::size_t>(x / scale)) * 3;
        put(ox + x, oy + y, view.rgb[i], view.rgb[i + 1], view.rgb[i + 2]);
      }
    // The caption, set in the generator's own font at its natural size.
    Field f(Rect{0, 0, kWidth, kCaption}, 1.5f);
    f.strokes(text_strokes(kCaptions[n], {0.5f, 3.5f}, TextStyle{7.0f, 1.8f, 0.0f}), 0.55f);
    for (int y = 0; y < kCaption; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Coverage is 1 well inside a stroke and 0 from half a pixel outside, giving greys from 24
        // to 224.
        const float cover = clamp01(0.5f - f.at(x, y));
        const auto v = static_cast<std::uint8_t>(24 + cover * 200);
        // Uncovered pixels are skipped and keep the background grey.
        if (cover > 0) put(ox + x, oy + kHeight * scale + y, v, v, v);
      }
  }
  return sheet;
}

namespace {

// libpng reports errors by longjmp; this frame holds nothing that needs a destructor.
bool encode_png(png_structp png, png_infop info, std::FILE* f, int width, int height, int channels,
                const std::uint8_t* pixels) {
  // libpng jumps back here on an error, and setjmp then returns non-zero.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, f);
  // Eight bits per channel; any channel count other than 4 is declared RGB.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * stride);
  png_write_end(png, info);
  return true;
}

}  // namespace

void write_png_pixels(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + temp + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Encoding runs only when both libpng structs were allocated.
  const bool ok = png && info && encode_png(png, info, f, width, height, channels, pixels);
  // Passes null for whichever struct was not created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The file is closed even after a failed encode, and a failing close counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    // Removing the temporary file leaves no partial output under either name.
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + temp);
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);  // replaces an existing file on every system
  if (ec) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot rename to " + path + ": " + ec.message());
  }
}

void write_png(const std::string& path, const Image& image) {
  write_png_pixels(path, image.width, image.height, 3, image.rgb.data());
}

}  // namespace demo33::pictures
