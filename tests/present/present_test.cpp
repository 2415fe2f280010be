#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/present/presenter.h"
#include "show_frames.h"

namespace {

using app::present::Filter;
using app::present::Presenter;

struct Picture {
    std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(320 * 400);
    std::array<std::uint8_t, 768> dac{};
};

// Every pixel a random colour of a random DAC: edges everywhere, in both directions.
Picture busy() {
    Picture p;
    std::mt19937 gen(33);
    for (auto& i : p.indices) i = static_cast<std::uint8_t>(gen());
    for (auto& c : p.dac) c = static_cast<std::uint8_t>(gen() % 64);
    return p;
}

// One grey over the whole picture (DAC level 0..63).
Picture grey(std::uint8_t level) {
    Picture p;
    p.dac[0] = p.dac[1] = p.dac[2] = level;
    return p;
}

std::vector<std::uint8_t> draw(Presenter& presenter, const Picture& p) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(presenter.width()) * presenter.height() * 3, 77);
    presenter.present(p.indices.data(), p.dac, rgb.data());
    return rgb;
}

const std::uint8_t* at(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
}

// The mean light of the 4:3 area as a display shows it: sRGB bytes to linear, Rec. 709 luminance.
double meanLuminance(const std::vector<std::uint8_t>& rgb, const Presenter& p) {
    double linear[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        linear[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const app::Rect a = p.area();
    double sum = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const std::uint8_t* c = at(rgb, p.width(), x, y);
            sum += 0.2126 * linear[c[0]] + 0.7152 * linear[c[1]] + 0.0722 * linear[c[2]];
        }
    return sum / (static_cast<double>(a.width) * a.height);
}

// The mean of one output row's bytes across the area.
double rowMean(const std::vector<std::uint8_t>& rgb, const Presenter& p, int y) {
    const app::Rect a = p.area();
    double sum = 0;
    for (int x = a.x; x < a.x + a.width; ++x)
        for (int c = 0; c < 3; ++c) sum += at(rgb, p.width(), x, y)[c];
    return sum / (3.0 * a.width);
}

TEST(PresentFilters, Names) {
    ASSERT_EQ(app::present::filterNames().size(), 4u);
    for (const std::string_view name : app::present::filterNames()) {
        const auto f = app::present::parseFilter(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(app::present::filterName(*f), name);
    }
    EXPECT_EQ(app::present::parseFilter("sharp"), Filter::Sharp);
    EXPECT_EQ(app::present::parseFilter("crt"), Filter::Crt);
    for (const char* bad : {"", "Sharp", "CRT", "crt ", "nearest", "pixels", "smooth2"})
        EXPECT_FALSE(app::present::parseFilter(bad)) << '"' << bad << '"';
    EXPECT_EQ(app::present::filterNameList(), "sharp, pixel, smooth, crt");
    EXPECT_EQ(app::present::kDefaultFilter, Filter::Sharp);
}

// Each filter at sizes around the ones that matter (the recorder's 1280 x 960, large windows,
// odd sizes, outputs too small for the filter asked for), on small pictures that show its fault.
TEST(PresentFilters, EachFilterAtEachSize) {
    struct Case {
        Filter filter;
        int width, height;
        Filter drawn;
        app::Prescale pixel;  // the pixel look's factors
    } cases[] = {
        {Filter::Sharp, 1280, 960, Filter::Sharp, {}},
        {Filter::Sharp, 1920, 1080, Filter::Sharp, {}},
        {Filter::Sharp, 641, 480, Filter::Sharp, {}},
        {Filter::Sharp, 333, 251, Filter::Sharp, {}},
        {Filter::Sharp, 2880, 2160, Filter::Sharp, {}},
        {Filter::Pixel, 1280, 960, Filter::Pixel, {3, 2}},
        {Filter::Pixel, 1920, 1440, Filter::Pixel, {5, 3}},
        {Filter::Pixel, 2880, 2160, Filter::Pixel, {8, 5}},
        {Filter::Pixel, 1920, 1080, Filter::Pixel, {3, 2}},
        {Filter::Pixel, 641, 480, Filter::Pixel, {2, 1}},
        {Filter::Pixel, 1000, 1000, Filter::Pixel, {2, 1}},
        {Filter::Pixel, 300, 400, Filter::Sharp, {}},  // a 300 x 225 area: smaller than the picture
        {Filter::Smooth, 1280, 960, Filter::Smooth, {}},
        {Filter::Smooth, 333, 251, Filter::Smooth, {}},
        {Filter::Smooth, 1920, 1080, Filter::Smooth, {}},
        {Filter::Smooth, 200, 150, Filter::Smooth, {}},
        {Filter::Crt, 1600, 1200, Filter::Crt, {}},   // 3 rows a line
        {Filter::Crt, 2666, 2000, Filter::Crt, {}},   // 5 rows a line
        {Filter::Crt, 1920, 1440, Filter::Crt, {}},   // 3.6 rows a line
        {Filter::Crt, 1280, 960, Filter::Sharp, {}},  // 2.4 rows a line
        {Filter::Crt, 1067, 800, Filter::Sharp, {}},
    };
    const Picture pic = busy();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << app::present::filterName(c.filter) << " " << c.width << "x" << c.height);
        Presenter p(c.width, c.height, c.filter);
        EXPECT_EQ(p.filter(), c.filter);
        ASSERT_EQ(p.drawn(), c.drawn);
        EXPECT_EQ(p.fallbackReason().empty(), c.drawn == c.filter) << p.fallbackReason();
        const int w = c.width, h = c.height;
        switch (p.drawn()) {
            case Filter::Sharp: {  // today's processor scaling, byte for byte
                app::Scaler scaler(w, h);
                std::vector<std::uint8_t> want(static_cast<std::size_t>(w) * h * 3);
                scaler.scale(pic.indices.data(), pic.dac, want.data());
                EXPECT_TRUE(draw(p, pic) == want);
                break;
            }
            case Filter::Pixel: {  // every source pixel an sx x sy block, centred, black around
                const app::Prescale f = app::present::pixelFactors(w, h);
                ASSERT_EQ(f.sx, c.pixel.sx);
                ASSERT_EQ(f.sy, c.pixel.sy);
                const auto rgb = draw(p, pic);
                const app::Rect a = p.area();
                const int px = a.x + (a.width - 320 * f.sx) / 2, py = a.y + (a.height - 400 * f.sy) / 2;
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int sx = x - px, sy = y - py;
                        const bool inside = sx >= 0 && sx < 320 * f.sx && sy >= 0 && sy < 400 * f.sy;
                        for (int k = 0; k < 3; ++k) {
                            const std::uint8_t want =
                                inside ? app::dacTo8(pic.dac[3u * pic.indices[(sy / f.sy) * 320 + sx / f.sx] + k]) : 0;
                            wrong += at(rgb, w, x, y)[k] != want;
                        }
                    }
                EXPECT_EQ(wrong, 0);
                break;
            }
            case Filter::Smooth: {  // bilinear from the 320 x 400 picture, at probe points
                const auto rgb = draw(p, pic);
                const app::Rect a = p.area();
                const auto colour = [&](int sx, int sy, int k) {
                    return static_cast<double>(app::dacTo8(pic.dac[3u * pic.indices[sy * 320 + sx] + k]));
                };
                for (const auto& [fx, fy] :
                     {std::pair{0.0, 0.0}, {0.37, 0.61}, {0.5, 0.5}, {0.83, 0.14}, {0.999, 0.999}}) {
                    const int x = static_cast<int>(fx * (a.width - 1)), y = static_cast<int>(fy * (a.height - 1));
                    const double u = std::clamp((x + 0.5) * 320 / a.width - 0.5, 0.0, 319.0);
                    const double v = std::clamp((y + 0.5) * 400 / a.height - 0.5, 0.0, 399.0);
                    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
                    const int x1 = std::min(x0 + 1, 319), y1 = std::min(y0 + 1, 399);
                    const double wx = u - x0, wy = v - y0;
                    for (int k = 0; k < 3; ++k) {
                        const double want = (1 - wy) * ((1 - wx) * colour(x0, y0, k) + wx * colour(x1, y0, k)) +
                                            wy * ((1 - wx) * colour(x0, y1, k) + wx * colour(x1, y1, k));
                        EXPECT_NEAR(at(rgb, w, a.x + x, a.y + y)[k], want, 1.0) << "at " << x << "," << y;
                    }
                }
                // Black outside the area.
                if (a.x > 0) {
                    EXPECT_EQ(at(rgb, w, a.x - 1, a.y)[0] + at(rgb, w, a.x + a.width, a.y)[1], 0);
                }
                if (a.y > 0) {
                    EXPECT_EQ(at(rgb, w, a.x, a.y - 1)[0] + at(rgb, w, a.x, a.y + a.height)[1], 0);
                }
                break;
            }
            case Filter::Crt: {  // the scanlines: on mid grey, each line brightest at its centre
                const auto rgb = draw(p, grey(32));
                const double rows = static_cast<double>(p.area().height) / 400;
                if (rows != std::floor(rows)) break;
                const int r = static_cast<int>(rows), top = p.area().y;
                int wrong = 0;
                for (int line = 0; line < 400; ++line) {
                    const double centre = rowMean(rgb, p, top + line * r + r / 2);
                    const double first = rowMean(rgb, p, top + line * r),
                                 last = rowMean(rgb, p, top + line * r + r - 1);
                    wrong += !(centre > first + 8 && centre > last + 8);
                }
                EXPECT_EQ(wrong, 0);
                break;
            }
        }
    }
}

TEST(PresentFilters, TexturePixelFormats) {
    const std::uint8_t rgb[] = {1, 2, 3, 250, 128, 0};
    std::uint32_t argb[2];
    app::present::rgbToArgb(rgb, 2, argb);
    EXPECT_EQ(argb[0], 0xFF010203u);
    EXPECT_EQ(argb[1], 0xFFFA8000u);
    std::uint8_t rgba[8];
    app::present::rgbToRgba(rgb, 2, rgba);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba, rgba + 8), (std::vector<std::uint8_t>{1, 2, 3, 255, 250, 128, 0, 255}));
}

// The crt look's brightness: the mean luminance of the area within 10 % of the sharp look's,
// on grey fields from dark to full white (white loses most: the mask's bright stripes clip)
// and on frames of the show with something to see, at sizes with the mask faded (1600 x 1200)
// and full (1920 x 1440, 2880 x 2160).
TEST(PresentCrt, MeanBrightnessStaysNearSharp) {
    std::vector<Picture> pictures;
    for (const std::uint8_t level : {8, 16, 26, 32, 40, 48, 56, 63}) pictures.push_back(grey(level));
    for (const auto& f : presenttest::showFrames(presenttest::refreshesAcrossTheShow())) {
        Picture p;
        p.indices = f.indices;
        p.dac = f.dac;
        pictures.push_back(std::move(p));
    }
    for (const auto& [w, h] : {std::pair{1600, 1200}, {1920, 1440}, {2880, 2160}}) {
        Presenter sharp(w, h, Filter::Sharp), crt(w, h, Filter::Crt);
        ASSERT_EQ(crt.drawn(), Filter::Crt);
        int measured = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const double plain = meanLuminance(draw(sharp, pictures[i]), sharp);
            if (plain < 0.01) continue;  // a faded-out frame: nothing to compare
            ++measured;
            const double ratio = meanLuminance(draw(crt, pictures[i]), crt) / plain;
            EXPECT_GT(ratio, 0.9) << w << "x" << h << ", picture " << i;
            EXPECT_LT(ratio, 1.1) << w << "x" << h << ", picture " << i;
        }
        EXPECT_GE(measured, 14);
    }
}

}  // namespace
