// The menu icon drawn from the show's art: square, opaque inside, transparent at the rounded
// corners, showing the picture's light, and the same bytes on every run.
#include "tools/pictures/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_icon.h"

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

// The window's icon, built into the program, is the menu icon at 64 pixels.
TEST(Icon, WindowIconIsTheMenuIconAt64) {
    const RgbaImage icon = demo33::pictures::make_icon(demo33::pictures::make_pictures(), 64);
    EXPECT_EQ(demo33_icon::kWidth, 64);
    EXPECT_EQ(demo33_icon::kHeight, 64);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(demo33_icon::kRgba), std::end(demo33_icon::kRgba)), icon.rgba);
}

// The Windows icon file: one directory entry per size (256 written as 0), each pointing at a whole
// PNG of that size, and nothing left beside it.
TEST(Icon, WindowsIconFileHoldsEveryImageAsPng) {
    const auto pictures = demo33::pictures::make_pictures();
    const auto dir = std::filesystem::temp_directory_path() / "ico_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "demo33.ico";
    demo33::pictures::write_ico(
        path.string(), {demo33::pictures::make_icon(pictures, 16), demo33::pictures::make_icon(pictures, 256)});
    std::ifstream in(path, std::ios::binary);
    const std::string ico{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(ico.at(at))); };
    const auto u16 = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_GE(ico.size(), 38u);
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u);  // an icon, not a cursor
    ASSERT_EQ(u16(4), 2u);
    std::size_t end = 6 + 2 * 16;
    for (const auto& [entry, side] : {std::pair{0u, 16u}, {1u, 0u}}) {
        const std::size_t at = 6 + 16 * entry;
        EXPECT_EQ(byte(at), side);
        EXPECT_EQ(byte(at + 1), side);
        EXPECT_EQ(u16(at + 6), 32u);
        const std::size_t size = u32(at + 8), offset = u32(at + 12);
        EXPECT_EQ(offset, end);
        ASSERT_LE(offset + size, ico.size());
        EXPECT_EQ(ico.substr(offset, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        end = offset + size;
    }
    EXPECT_EQ(end, ico.size());
    in.close();
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(dir));  // no temporary file left
    std::filesystem::remove(dir);
}

}  // namespace
