#pragma once
// The pixel look: every source pixel a block of sx x sy output pixels, nearest neighbour, black
// around. On the 4:3 screen a source pixel is 5/3 as wide as it is tall ((4/3) / (320/400)), so
// the factors keep that shape as nearly as whole numbers allow: sy is the largest that fits the
// 4:3 area's height (400 * sy rows), sx the whole number nearest sy times the pixel's shape in
// the area, no wider than the area (1280 x 960: 3 x 2, 960 x 800; 1920 x 1440: 5 x 3, exact;
// 2880 x 2160: 8 x 5, 2560 x 2000). The block picture is centred in the area.
#include <array>
#include <cstdint>
#include <vector>

#include "host/scaler.h"

namespace app::present {

// The factors for an output of width x height; {0, 0} when the area is smaller than the
// picture (the pixel look cannot be drawn there).
Prescale pixelFactors(int width, int height);

class PixelScaler {
public:
    // `width` x `height` must have factors of at least 1 (pixelFactors).
    PixelScaler(int width, int height);

    Prescale factors() const { return factors_; }
    // Where the blocks are drawn in the output.
    Rect picture() const { return picture_; }

    // As Scaler::scale: width x height pixels of red, green, blue bytes, line 0 first.
    void scale(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb);

private:
    int width_, height_;
    Prescale factors_;
    Rect picture_;
};

}  // namespace app::present
