/*
 * Tests for the recording path. The first group checks that the scaler places a centred 4:3 area
 * in any output size. It also checks that the scaler turns a 320 x 400 picture of palette indices,
 * read through a 6-bit DAC table, into 8-bit RGB, with sharp columns, vertical blending only where
 * a source line edge falls inside an output row, and black bars. The second group saves
 * screenshots of a machine as PNG under the next free number, checks the error for a missing
 * folder, and checks that the saver keeps the picture copied at the moment of each take.
 */
#include "host/scaler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/record/png_writer.h"
#include "app/record/screenshot.h"
#include "platform/machine.h"

namespace {

using app::Rect;

// The area is the largest 4:3 rectangle that fits, and the leftover is halved with integer
// division: 1920 x 1080 gives width 1440 and x = (1920 - 1440) / 2 = 240, while 641 x 480 gives x
// = 0 and leaves its spare column on the right.
TEST(Scaler, DisplayAreaIsCentredFourByThree) {
    struct Case {
        int w, h;
        Rect want;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {800, 800, {0, 100, 800, 600}},      // bars above and below
        {641, 480, {0, 0, 640, 480}},        // odd pixel to the right
    };
    for (const auto& c : cases) {
        const Rect r = app::displayRect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
}

// Builds a 256-entry DAC table from {index, r, g, b} entries, each writing three bytes at 3 *
// index; indices not named stay black.
std::array<std::uint8_t, 768> dacWith(std::initializer_list<std::array<std::uint8_t, 4>> entries) {
    std::array<std::uint8_t, 768> dac{};
    for (const auto& e : entries)
        for (int k = 0; k < 3; ++k) dac[3u * e[0] + k] = e[1 + k];
    return dac;
}

// The row index is widened to size_t before multiplying, so the product is computed in size_t
// rather than int.
const std::uint8_t* at(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
}

TEST(Scaler, ColumnsStaySharpAndEdgesBlendOnlyAtTheSeam) {
    // Lines 0..200: columns alternate colours 1 and 2. Lines 201..399: colour 3. Line 201 starts
    // at 482.4 output rows, so exactly one output row straddles the edge.
    std::vector<std::uint8_t> pic(320 * 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) pic[y * 320 + x] = y <= 200 ? static_cast<std::uint8_t>(1 + x % 2) : 3;
    const auto dac = dacWith({{1, 63, 0, 0}, {2, 0, 32, 0}, {3, 0, 0, 1}});
    // 1280 / 320 = 4 output columns per source column, a whole factor, so columns need no
    // blending.
    app::Scaler s(1280, 960);
    EXPECT_EQ(s.prescaleX(), 4);
    EXPECT_EQ(s.prescaleY(), 3);
    std::vector<std::uint8_t> rgb(1280 * 960 * 3);
    s.scale(pic.data(), dac, rgb.data());

    // Each source column is exactly four output columns: 63 -> 255, 32 -> 130.
    for (int x = 0; x < 1280; ++x) {
        const auto* p = at(rgb, 1280, x, 100);
        // x / 4 is the source column; odd source columns hold colour 2 because the picture uses 1
        // + x % 2.
        const bool odd = (x / 4) % 2 == 1;
        // These expectations equal v * 4 + v / 16: 63 gives 252 + 3 = 255, 32 gives 128 + 2 = 130,
        // and 1 gives 4.
        EXPECT_EQ(p[0], odd ? 0 : 255) << x;
        EXPECT_EQ(p[1], odd ? 130 : 0) << x;
    }
    // Every other row is one pure colour; row 482 mixes the two.
    for (int y = 0; y < 960; ++y) {
        const auto* p = at(rgb, 1280, 0, y);
        if (y < 482) {
            EXPECT_EQ(p[0], 255) << y;
        } else if (y > 482) {
            EXPECT_EQ(p[0], 0) << y;
            EXPECT_EQ(p[2], 4) << y;  // 1 -> 4
        }
    }
    // Only the seam row's red is checked to lie strictly between the two pure values; its exact
    // mix is not fixed here.
    const auto* seam = at(rgb, 1280, 0, 482);
    EXPECT_GT(seam[0], 0);
    EXPECT_LT(seam[0], 255);
}

TEST(Scaler, LetterboxBarsAreBlackAndTheAreaIsUniform) {
    std::vector<std::uint8_t> pic(320 * 400, 7);
    const auto dac = dacWith({{7, 21, 42, 63}});
    app::Scaler s(500, 300);  // area 400 x 300 at x = 50
    // The buffer starts at 0xAA so the bars pass only if the scaler writes them black, not if it
    // leaves them untouched.
    std::vector<std::uint8_t> rgb(500 * 300 * 3, 0xAA);
    s.scale(pic.data(), dac, rgb.data());
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 500; ++x) {
            const auto* p = at(rgb, 500, x, y);
            const bool inside = x >= 50 && x < 450;
            // 21, 42 and 63 expand to 85, 170 and 255. ASSERT stops at the first wrong pixel
            // instead of reporting each of 150,000.
            ASSERT_EQ(p[0], inside ? 85 : 0) << x << "," << y;
            ASSERT_EQ(p[1], inside ? 170 : 0) << x << "," << y;
            ASSERT_EQ(p[2], inside ? 255 : 0) << x << "," << y;
        }
}

// Makes a fresh directory named from the process id and a counter, clears any leftover of that
// name first, and deletes the whole tree on destruction.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("demo33_record_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    // Shared by every TempDir in the process, so two in one run get different paths.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(Screenshot, SavesTheDisplayedPictureUnderTheNextFreeNumber) {
    std::ostringstream console, errors;
    platform::Machine m({256, &console, &errors});
    m.vga.setMode(0x13);  // chained 320 x 200, each line shown twice
    for (std::uint16_t off = 0; off < 64000; ++off) m.vga.write(off, off / 320 < 100 ? 5 : 6);
    m.dac.set(5, 63, 63, 0);
    m.dac.set(6, 0, 16, 63);

    TempDir dir;
    // Occupies number 0001, so the first save must skip to 0002.
    std::ofstream(dir.path() / "demo33-0001.png") << "taken";
    std::string error;
    const auto first = app::saveScreenshotIn(dir.path(), m, {640, 480}, error);
    ASSERT_EQ(first, dir.path() / "demo33-0002.png") << error;
    const auto second = app::saveScreenshotIn(dir.path(), m, {640, 480}, error);
    EXPECT_EQ(second, dir.path() / "demo33-0003.png") << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";

    app::RgbImage img;
    ASSERT_TRUE(app::readPng(first, img, error)) << error;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    const auto px = [&](int x, int y) { return &img.rgb[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
    // (10, 10) is in the top half: colour 5 is (63, 63, 0), yellow.
    EXPECT_EQ(px(10, 10)[0], 255);
    EXPECT_EQ(px(10, 10)[2], 0);
    // The bottom corner is colour 6: green 16 expands to 64 + 1 = 65.
    EXPECT_EQ(px(639, 479)[1], 65);
    EXPECT_EQ(px(639, 479)[2], 255);
}

TEST(Screenshot, ReportsAFolderItCannotWriteTo) {
    std::ostringstream console, errors;
    platform::Machine m({256, &console, &errors});
    std::string error;
    // An empty path signals failure. The message must name the folder and must not name the
    // temporary file.
    EXPECT_TRUE(app::saveScreenshotIn("/nonexistent/demo33", m, {640, 480}, error).empty());
    EXPECT_NE(error.find((std::filesystem::path("nonexistent") / "demo33").string()), std::string::npos) << error;
    EXPECT_EQ(error.find(".demo33-screenshot"), std::string::npos) << "names the temporary file: " << error;
}

// The window's screenshots are written on a thread of their own from a copy taken at once: the
// picture saved is the one on the screen when the key was pressed, whatever the show does next.
TEST(Screenshot, SaverWritesTheCopyTakenAtTheKeyAndSaysWhere) {
    std::ostringstream console, errors;
    platform::Machine m({256, &console, &errors});
    m.vga.setMode(0x13);
    for (std::uint16_t off = 0; off < 64000; ++off) m.vga.write(off, 5);
    m.dac.set(5, 63, 0, 0);
    TempDir dir;
    {
        app::ScreenshotSaver saver(dir.path(), {320, 240});
        saver.take(m);
        // Changed between the two takes, so the second file must show green while the first stays
        // red.
        m.dac.set(5, 0, 63, 0);  // the show goes on at once
        saver.take(m);
        saver.wait();
        const auto said = saver.messages();
        ASSERT_EQ(said.size(), 2u);
        EXPECT_NE(said[0].find("screenshot saved to "), std::string::npos) << said[0];
        // messages() hands over what has gathered and empties it, so a second call returns
        // nothing.
        EXPECT_TRUE(saver.messages().empty());
    }
    app::RgbImage red, green;
    std::string error;
    ASSERT_TRUE(app::readPng(dir.path() / "demo33-0001.png", red, error)) << error;
    ASSERT_TRUE(app::readPng(dir.path() / "demo33-0002.png", green, error)) << error;
    EXPECT_EQ(red.rgb[0], 255);
    EXPECT_EQ(red.rgb[1], 0);
    EXPECT_EQ(green.rgb[0], 0);
    EXPECT_EQ(green.rgb[1], 255);
}

}  // namespace
