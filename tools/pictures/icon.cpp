#include "tools/pictures/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/pictures/sheet.h"

namespace demo33::pictures {

namespace {

constexpr int kIconPicture = 0;  // the glow of the opening scene
// A picture row is shown 1.2 times as tall as a column is wide (320 x 200 at 4:3), so a square
// of the screen is kHeight rows by kHeight * 1.2 columns.
constexpr float kRowAspect = 1.2f;
constexpr int kSamples = 8;       // per axis, for every icon pixel
constexpr float kCorner = 0.18f;  // radius of the rounded corners, of the side

float channel(const Image& view, float x, float y, int k) {
  // Bilinear between pixel centres, clamped at the edges.
  const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(view.width - 1));
  const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(view.height - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, view.width - 1), y1 = std::min(y0 + 1, view.height - 1);
  const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
  const auto at = [&](int px, int py) {
    return static_cast<float>(
        view.rgb[(static_cast<std::size_t>(py) * static_cast<std::size_t>(view.width) + static_cast<std::size_t>(px)) *
                     3 +
                 static_cast<std::size_t>(k)]);
  };
  return (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
}

// The column the light of the picture is centred on (brightness-weighted).
float light_centre(const Image& view) {
  double sum = 0, weighted = 0;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) {
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) + static_cast<std::size_t>(x)) * 3;
      const double light = view.rgb[i] + view.rgb[i + 1] + view.rgb[i + 2];
      sum += light;
      weighted += light * (x + 0.5);
    }
  return sum > 0 ? static_cast<float>(weighted / sum) : static_cast<float>(view.width) / 2;
}

// Inside the square 0..1 with rounded corners.
bool inside(float u, float v) {
  const float cu = std::clamp(u, kCorner, 1 - kCorner), cv = std::clamp(v, kCorner, 1 - kCorner);
  return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= kCorner * kCorner;
}

// Writes `bytes` to `path` through a temporary file, so a failed write leaves no partial file.
void write_through_temp(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::remove(temp.c_str());
      throw std::runtime_error("cannot write " + temp);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot rename to " + path + ": " + ec.message());
  }
}

}  // namespace

RgbaImage make_icon(const std::vector<Picture>& pictures, int size) {
  if (size < 16 || size > 1024) throw std::invalid_argument("icon size must be 16..1024");
  const Image view = render_view(kIconPicture, pictures);
  const float side = static_cast<float>(kHeight) * kRowAspect;  // in columns
  const float left = std::clamp(light_centre(view) - side / 2, 0.0f, static_cast<float>(kWidth) - side);

  RgbaImage icon{size, size,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4)};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float colour[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u =
              (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size);
          const float v =
              (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size);
          if (!inside(u, v)) continue;
          ++covered;
          for (int k = 0; k < 3; ++k) colour[k] += channel(view, left + u * side, v * static_cast<float>(kHeight), k);
        }
      std::uint8_t* out =
          &icon.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) *
                     4];
      if (covered == 0) continue;  // fully transparent, black
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<std::uint8_t>(std::lround(colour[k] / static_cast<float>(covered)));
      out[3] = static_cast<std::uint8_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  return icon;
}

void write_png_rgba(const std::string& path, const RgbaImage& image) {
  write_png_pixels(path, image.width, image.height, 4, image.rgba.data());
}

// An .ico file: a 6-byte header, one 16-byte entry per image, then the images; an image may be a
// whole PNG file (read by every Windows since Vista). Sizes of 256 are written as 0.
void write_ico(const std::string& path, const std::vector<RgbaImage>& images) {
  std::vector<std::vector<char>> pngs;
  for (const RgbaImage& image : images) {
    if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256)
      throw std::runtime_error("an icon image must be 1..256 pixels on each side");
    const std::string temp = path + "." + std::to_string(image.width) + ".png";
    write_png_rgba(temp, image);
    std::ifstream in(temp, std::ios::binary);
    pngs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(temp.c_str());
  }
  std::string ico;
  const auto put16 = [&](unsigned v) { ico += static_cast<char>(v & 0xff), ico += static_cast<char>(v >> 8 & 0xff); };
  const auto put32 = [&](std::size_t v) {
    put16(static_cast<unsigned>(v & 0xffff)), put16(static_cast<unsigned>(v >> 16));
  };
  put16(0), put16(1), put16(static_cast<unsigned>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    ico += static_cast<char>(images[i].width & 0xff);
    ico += static_cast<char>(images[i].height & 0xff);
    ico += '\0', ico += '\0';  // no palette, reserved
    put16(1), put16(32);       // planes, bits per pixel
    put32(pngs[i].size()), put32(offset);
    offset += pngs[i].size();
  }
  for (const auto& png : pngs) ico.append(png.begin(), png.end());
  write_through_temp(path, ico);
}

void write_rgba_header(const std::string& path, const RgbaImage& image) {
  std::string text =
      "// Generated by make_icon --header: the window's icon, drawn from the show's own art.\n"
      "#pragma once\n#include <cstdint>\n\nnamespace demo33_icon {\n\n";
  text += "inline constexpr int kWidth = " + std::to_string(image.width) + ";\n";
  text += "inline constexpr int kHeight = " + std::to_string(image.height) + ";\n";
  text += "// 8-bit red, green, blue, alpha per pixel, row-major, top row first.\n";
  text += "inline constexpr std::uint8_t kRgba[] = {";
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    text += i % 16 == 0 ? "\n    " : " ";
    text += std::to_string(image.rgba[i]) + ",";
  }
  text += "\n};\n\n}  // namespace demo33_icon\n";
  write_through_temp(path, text);
}

}  // namespace demo33::pictures
