// The menu icon drawn from the show's art: square, opaque inside, transparent at the rounded
// corners, showing the picture's light, and the same bytes on every run.
#include "tools/pictures/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using demo33::pictures::RgbaImage;

const std::uint8_t* pixel(const RgbaImage& icon, int x, int y) {
    return &icon.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) +
                       static_cast<std::size_t>(x)) *
                      4];
}

TEST(Icon, RoundedSquareOfTheShowsLight) {
    const auto pictures = demo33::pictures::make_pictures();
    for (const int size : {48, 256}) {
        const RgbaImage icon = demo33::pictures::make_icon(pictures, size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size * size * 4));
        for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(pixel(icon, x, y)[3], 0) << size << ": corner " << x << "," << y;
        for (const auto& [x, y] : {std::pair{size / 2, 0}, {0, size / 2}, {size / 2, size / 2}})
            EXPECT_EQ(pixel(icon, x, y)[3], 255) << size << ": edge or centre " << x << "," << y;
        // The glow: some pixels are bright, and most of the picture is not one colour.
        int bright = 0;
        for (int i = 0; i < size * size; ++i) {
            const std::uint8_t* p = &icon.rgba[static_cast<std::size_t>(i) * 4];
            if (p[3] == 255 && std::max({p[0], p[1], p[2]}) > 200) ++bright;
        }
        EXPECT_GT(bright, size * size / 100) << size;
        EXPECT_LT(bright, size * size / 2) << size;
        EXPECT_EQ(demo33::pictures::make_icon(pictures, size).rgba, icon.rgba) << size;
    }
    EXPECT_THROW(demo33::pictures::make_icon(pictures, 8), std::invalid_argument);
}

}  // namespace
