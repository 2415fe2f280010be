#pragma once
// How the 320 x 400 picture is shown on a modern screen: as the 4:3 image a VGA monitor made of
// it, centred in the output with black bars on the long sides. The picture is first enlarged by
// whole factors (pixel edges stay sharp) to at least the size of the 4:3 area, then filtered
// down to it (no uneven rows or columns). The window, the recorder, screenshots and the web page
// all place and enlarge the picture by displayRect and prescaleFor; the page's script repeats the
// two formulas, and tests hold both to one table of output sizes (tests/app/layout_table.txt).
#include <array>
#include <cstdint>
#include <vector>

#include "host/options.h"

namespace app {

// The 4:3 area inside an output of width x height.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Rect displayRect(int width, int height);

// The whole factors the 320 x 400 picture is enlarged by for a 4:3 area of `areaWidth` x
// `areaHeight`: the smallest that reach the area on both axes, so every source line becomes the
// same number of lines before the final filtered scale; at least 1, and no more than keeps the
// enlarged picture within `maxSide` pixels on its axis (a texture size limit; 0: no limit).
struct Prescale {
    int sx = 1;
    int sy = 1;
};
Prescale prescaleFor(int areaWidth, int areaHeight, int maxSide = 0);

// Room left around a window for its frame (title bar and borders), roughly: the desktop's usable
// area less this is what a window's own area may take.
inline constexpr Size kWindowFrame{16, 64};

// The window's size when none is asked for, given the desktop's usable area (less its panels):
// the largest 4:3 window whose height is a whole multiple of 400 (800, 1200, 1600 ... rows, every
// source line the same whole number of rows) that fits with its frame; 533 x 400 when not even
// 800 rows fit.
Size defaultWindowSize(Size usable);
// A size asked for (--window) brought within the usable area less the frame, its aspect kept;
// as asked when it fits.
Size fitWindowSize(Size asked, Size usable);

// An 8-bit channel from a 6-bit DAC component: the top bits repeated into the low ones, so 0
// stays 0 and 63 becomes 255.
constexpr std::uint8_t dacTo8(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

class Scaler {
public:
    static constexpr int kSourceWidth = 320;
    static constexpr int kSourceHeight = 400;

    Scaler(int width, int height);
    // The same with given whole factors in place of prescaleFor's: {1, 1} is one bilinear scale
    // from the 320 x 400 picture to the area.
    Scaler(int width, int height, Prescale prescale);

    int width() const { return width_; }
    int height() const { return height_; }
    Rect area() const { return area_; }
    int prescaleX() const { return prescaleX_; }
    int prescaleY() const { return prescaleY_; }

    // `indices`: 320 x 400 colour indices, line 0 first; `dac`: the 768 stored components.
    // Writes width x height pixels of red, green, blue bytes to `rgb`, line 0 first.
    void scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb);

private:
    // One output column (or line) reads source pixels `first` and `second` and weighs the
    // second by `weight` / 256.
    struct Tap {
        int first = 0;
        int second = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int sourceSize, int prescale, int outputSize);
    void filterLine(const std::uint8_t* indices, int line, std::uint16_t* out) const;

    int width_, height_;
    Rect area_;
    int prescaleX_ = 1, prescaleY_ = 1;
    std::vector<Tap> columns_, lines_;
    std::array<std::uint8_t, 768> rgbOf_{};
    // Two source lines filtered horizontally (each channel times 256), reused while the output
    // lines step through them.
    std::array<std::vector<std::uint16_t>, 2> filtered_;
    std::array<int, 2> filteredLine_{-1, -1};
};

}  // namespace app
