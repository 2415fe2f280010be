// Each picture against the role its scene gives it: the rectangles the scenes copy hold art
// (framed by the transparent colour 1 where the copy skips it), in the colours the scene keeps
// lit; the glow, the dot, the text blocks, the texture, the mask, the maps and the ramps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "tools/pictures/archive.h"
#include "tools/pictures/palettes.h"
#include "tools/pictures/sheet.h"

namespace demo33::pictures {
namespace {

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = make_pictures();
    return all;
}
const Canvas& pixels(int n) { return pictures()[static_cast<std::size_t>(n)].pixels; }

struct Range {
    int lo, hi;
};

// A rectangle a scene copies out of a picture, as the scenes' tables give it.
struct Copy {
    const char* scene;
    int picture, x, y, w, h;
    bool transparent;             // mies3/mies4 skip colour 1; laita2 copies everything
    std::vector<Range> lit = {};  // colours the art must keep to (empty: any)
};

void PrintTo(const Copy& c, std::ostream* os) { *os << c.scene; }

const std::vector<Range> kVertokiLit = {{151, 223}, {240, 255}};  // still lit while 0..150 fade
const std::vector<Range> kKurttuLit = {{218, 224}, {240, 255}};
const std::vector<Range> kGreyCuts = {{224, 239}};
// Kellik shows both grey ramps; its words keep their faces in the upper one, which its cues do
// not black out.
const std::vector<Range> kKellikCuts = {{224, 255}};

const Copy kCopies[] = {
    {"vertoki 1", 4, 23, 0, 233, 44, true, kVertokiLit},
    {"vertoki 2", 4, 154, 125, 54, 26, true, kVertokiLit},
    {"vertoki 3", 4, 5, 62, 125, 44, true, kVertokiLit},
    {"vertoki 4", 4, 16, 107, 36, 25, true, kVertokiLit},
    {"vertoki 5", 4, 8, 134, 77, 47, true, kVertokiLit},
    {"vertoki 6", 4, 170, 74, 110, 26, true, kVertokiLit},
    {"vertoki 7", 14, 60, 9, 169, 44, true, kVertokiLit},
    {"vertoki 8", 14, 60, 77, 170, 96, true, kVertokiLit},
    {"killi 1", 8, 39, 16, 113, 23, true},
    {"killi 2", 8, 10, 48, 82, 45, true},
    {"killi 3", 8, 127, 58, 50, 25, true},
    {"killi 4", 8, 177, 7, 97, 50, true},
    {"killi 5", 8, 6, 134, 97, 35, true},
    {"killi 6", 8, 121, 127, 154, 41, true},
    {"killi 7", 8, 132, 95, 95, 26, true},
    {"trangi 1", 15, 14, 0, 67, 44, true},
    {"trangi 2", 15, 18, 45, 127, 29, true},
    {"trangi 3", 15, 17, 75, 102, 45, true},
    {"trangi 4", 15, 23, 120, 48, 23, true},
    {"trangi 5", 15, 25, 144, 167, 29, true},
    {"trangi 6 and kurttu", 9, 0, 0, 168, 145, true, kKurttuLit},
    {"trangi 7", 15, 88, 0, 218, 44, true},
    {"kellik 1", 18, 21, 10, 127, 48, true, kKellikCuts},
    {"kellik 2", 18, 170, 21, 103, 48, true, kKellikCuts},
    {"kellik 3", 18, 17, 68, 150, 48, true, kKellikCuts},
    {"arkipaiva 1", 18, 185, 70, 114, 46, true, kGreyCuts},
    {"arkipaiva 2", 18, 21, 118, 183, 46, true, kGreyCuts},
    {"tyravyo 0", 20, 5, 1, 93, 47, true},
    {"tyravyo 1", 20, 0, 49, 218, 46, true},
    {"tyravyo 2", 20, 2, 95, 112, 38, true},
    {"tyravyo 3", 20, 3, 134, 204, 45, true},
    {"tyravyo 4", 21, 0, 0, 51, 22, true},
    {"tyravyo 5", 21, 52, 0, 60, 87, true},
    {"tyravyo 6", 21, 0, 24, 47, 21, true},
    {"tyravyo 7", 21, 0, 45, 52, 24, true},
    {"tyravyo 8", 21, 112, 0, 31, 43, true},
    {"tyravyo 9", 21, 7, 126, 240, 74, true},
    {"tyravyo 10", 21, 144, 4, 175, 122, true},
    {"sorkki 1", 13, 5, 109, 98, 38, false},
    {"sorkki 2", 13, 7, 20, 286, 60, false},
};

float luminance(const Palette& pal, std::uint8_t i) {
    return 0.3f * pal[3u * i] + 0.59f * pal[3u * i + 1] + 0.11f * pal[3u * i + 2];
}

bool is_lit(std::uint8_t v, const std::vector<Range>& lit) {
    if (lit.empty()) return true;
    return std::any_of(lit.begin(), lit.end(), [v](const Range& l) { return v >= l.lo && v <= l.hi; });
}

class CopiedRectangle : public ::testing::TestWithParam<Copy> {};

TEST_P(CopiedRectangle, HoldsVisibleArt) {
    const Copy& r = GetParam();
    const Canvas& c = pixels(r.picture);
    const Palette pal = view_palette(r.picture, pictures());
    int art = 0;
    float brightest = 0;
    std::set<int> colours;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const std::uint8_t v = c.at(x, y);
            colours.insert(v);
            if (r.transparent && v == 1) continue;
            ++art;
            brightest = std::max(brightest, luminance(pal, v));
            ASSERT_TRUE(is_lit(v, r.lit))
                << "colour " << int(v) << " at (" << x << ", " << y << ") is dark in " << r.scene;
        }
    EXPECT_GE(art, r.w * r.h / 12) << "too little art";
    EXPECT_GE(colours.size(), 8u) << "art needs shading, not a flat fill";
    EXPECT_GE(brightest, 35.0f) << "nothing in the rectangle is bright";
}

TEST_P(CopiedRectangle, ArtFitsTheCopyExactly) {
    const Copy& r = GetParam();
    const Canvas& c = pixels(r.picture);
    // Along the edge of the rectangle: a transparent copy needs colour 1 all round (art that ran
    // into the edge would be cut off); an opaque panel must fill its rectangle, so no pixel of
    // the edge may show what lies just outside it.
    const std::uint8_t outside = r.x > 0 ? c.at(r.x - 1, r.y) : c.at(r.x + r.w, r.y);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const bool edge = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1;
            if (!edge) continue;
            if (r.transparent) {
                ASSERT_EQ(c.at(x, y), 1) << r.scene << " at (" << x << ", " << y << ")";
            } else {
                ASSERT_NE(c.at(x, y), outside) << r.scene << " at (" << x << ", " << y << ")";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CopiedRectangle, ::testing::ValuesIn(kCopies),
                         [](const ::testing::TestParamInfo<Copy>& i) {
                             std::string s = i.param.scene;
                             std::replace_if(
                                 s.begin(), s.end(),
                                 [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return s;
                         });

// Cut-outs a scene shows at the same time, each with the corner it lands on: where one of them
// has art, none of the others may (their words would be drawn over each other, on the same or on
// alternating lines).
struct Placed {
    int picture, x, y, w, h, to_x, to_y;
};
struct Together {
    const char* scene;
    std::vector<Placed> cuts;
};

TEST(CutOutsShownTogether, NeverCoverEachOther) {
    const Together groups[] = {
        {"vertoki stage 4",
         {{4, 154, 125, 54, 26, 98, 49}, {4, 5, 62, 125, 44, 38, 79}, {4, 16, 107, 36, 25, 188, 99}}},
        {"vertoki stage 6",
         {{4, 16, 107, 36, 25, 188, 99}, {4, 8, 134, 77, 47, 8, 129}, {4, 170, 74, 110, 26, 118, 152}}},
        {"killi stage 3", {{8, 10, 48, 82, 45, 2, 30}, {8, 127, 58, 50, 25, 80, 69}, {8, 177, 7, 97, 50, 10, 96}}},
        {"killi stage 5", {{8, 6, 134, 97, 35, 130, 46}, {8, 121, 127, 154, 41, 130, 86}}},
        {"trangi stage 2", {{15, 14, 0, 67, 44, 50, 9}, {15, 18, 45, 127, 29, 20, 55}, {15, 17, 75, 102, 45, 70, 90}}},
        {"trangi stage 4", {{15, 23, 120, 48, 23, 10, 125}, {15, 25, 144, 167, 29, 130, 147}}},
        {"trangi stage 5", {{9, 0, 0, 168, 145, 35, 46}, {15, 88, 0, 218, 44, 46, 72}}},
        {"tyravyo stage 5", {{21, 0, 0, 51, 22, 90, 5}, {21, 52, 0, 60, 87, 20, 10}}},
        {"tyravyo stage 7", {{21, 0, 24, 47, 21, 40, 25}, {21, 0, 45, 52, 24, 90, 75}}},
        {"tyravyo stage 10",
         {{21, 112, 0, 31, 43, 150, 5}, {21, 7, 126, 240, 74, 45, 45}, {21, 144, 4, 175, 122, 60, 55}}},
    };
    for (const Together& g : groups) {
        std::vector<int> owner(static_cast<std::size_t>(kPixelCount), -1);
        for (std::size_t k = 0; k < g.cuts.size(); ++k) {
            const Placed& p = g.cuts[k];
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    if (pixels(p.picture).at(p.x + x, p.y + y) == 1) continue;
                    const int sx = p.to_x + x, sy = p.to_y + y;
                    if (sx < 0 || sx >= kWidth || sy < 0 || sy >= kHeight) continue;
                    int& o = owner[static_cast<std::size_t>(sy * kWidth + sx)];
                    ASSERT_EQ(o, -1) << g.scene << ": cut-outs " << o + 1 << " and " << k + 1 << " meet at (" << sx
                                     << ", " << sy << ")";
                    o = static_cast<int>(k);
                }
        }
    }
}

// Kellik blacks out 224..240 on each cue and fades them back over more than a second: the word
// that a cue brings must be there at once, so its faces lie in the ramp above.
TEST(Kellik, CutOutsReadWhileTheCueHasTheLowerGreysBlack) {
    const Copy* cuts[] = {&kCopies[0], &kCopies[0], &kCopies[0]};
    int n = 0;
    for (const Copy& c : kCopies)
        if (std::string(c.scene).starts_with("kellik")) cuts[n++] = &c;
    ASSERT_EQ(n, 3);
    for (const Copy* c : cuts) {
        int face = 0, art = 0;
        for (int y = c->y; y < c->y + c->h; ++y)
            for (int x = c->x; x < c->x + c->w; ++x) {
                const std::uint8_t v = pixels(c->picture).at(x, y);
                if (v == 1) continue;
                ++art;
                face += v > 240;
            }
        EXPECT_GE(face * 3, art) << c->scene;
    }
}

TEST(Alku, GlowIsARoundSoftStampThatStaysBelowTheCeiling) {
    // mies5b adds columns 1..30, rows 1..30 of picture 0 and saturates at 128.
    const Canvas& c = pixels(0);
    int peak = 0;
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 30; ++x) {
            const int v = c.at(x, y);
            peak = std::max(peak, v);
            EXPECT_EQ(v, c.at(31 - x, y)) << x << "," << y;  // round: mirror symmetric
            EXPECT_EQ(v, c.at(x, 31 - y)) << x << "," << y;
            EXPECT_EQ(v, c.at(y, x)) << x << "," << y;
            if (x == 1 || y == 1 || x == 30 || y == 30) {
                EXPECT_EQ(v, 0) << "a hard edge at " << x << "," << y;
            }
        }
    EXPECT_EQ(peak, c.at(15, 15));
    EXPECT_GE(peak, 32);
    EXPECT_LE(peak, 128);
    // Softness: every step outward from the centre along the middle row falls by little.
    for (int x = 16; x < 30; ++x) {
        EXPECT_LE(c.at(x + 1, 15), c.at(x, 15));
        EXPECT_LE(c.at(x, 15) - c.at(x + 1, 15), 12);
    }
}

TEST(Alku, TextLiesOnlyInsideTheThreeScatteredBlocks) {
    // puttext copies the bytes x + 1 .. x + 19,000 for x = 3,000, 23,000 and 43,000.
    const auto& b = pixels(1).bytes();
    int in_block[3] = {0, 0, 0};
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (b[k] == 1) continue;
        int block = -1;
        for (int i = 0; i < 3; ++i)
            if (k >= 3001u + 20000u * static_cast<unsigned>(i) && k <= 22000u + 20000u * static_cast<unsigned>(i))
                block = i;
        ASSERT_GE(block, 0) << "text outside the blocks at byte " << k;
        ++in_block[block];
    }
    for (int i = 0; i < 3; ++i) EXPECT_GE(in_block[i], 1500) << "block " << i + 1;
}

TEST(Vertoki, DotIsStored41LowerOnABackgroundThatBecomesZero) {
    const Canvas v = view_pixels(3, pictures()[3]);  // bytes 0..4,000 raised by 41
    int dot = 0;
    for (int k = 0; k <= 4000; ++k) {
        const int x = k % 320, y = k / 320;
        const std::uint8_t b = v.bytes()[static_cast<std::size_t>(k)];
        if (x < 10 && y < 8) {
            dot += b != 0;
            EXPECT_LE(b, 65) << "the sprite clamps at 65";
        } else {
            ASSERT_EQ(b, 0) << "background at byte " << k;
        }
    }
    EXPECT_GE(dot, 40);
    EXPECT_EQ(pixels(3).at(10, 3), 215);
}

TEST(Killi, TextureStaysInTheRampWhenBrightenedByTen) {
    const auto& b = pixels(7).bytes();
    EXPECT_LE(*std::max_element(b.begin(), b.end()), 229);
    EXPECT_GE(std::set<std::uint8_t>(b.begin(), b.end()).size(), 100u);
}

TEST(Arkipaiva, MaskHasDarkShapesOnABrighterGround) {
    const auto& b = pixels(10).bytes();
    const auto dark = std::count_if(b.begin(), b.end(), [](std::uint8_t v) { return v <= 20; });
    EXPECT_GT(dark, 64000 / 10);
    EXPECT_LT(dark, 64000 * 6 / 10);
}

class Map : public ::testing::TestWithParam<int> {};

TEST_P(Map, IsSmoothAndSpansAWideRange) {
    const Canvas& c = pixels(GetParam());
    int pairs = 0, close = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                if (nx >= 320 || ny >= 200) continue;
                ++pairs;
                close += std::abs(c.at(x, y) - c.at(nx, ny)) <= 3;
            }
        }
    EXPECT_GE(close, pairs * 98 / 100) << "neighbouring bytes jump";
    const auto [lo, hi] = std::minmax_element(c.bytes().begin(), c.bytes().end());
    EXPECT_GE(*hi - *lo, 100) << "a flat map moves nothing";
}

INSTANTIATE_TEST_SUITE_P(Maps, Map, ::testing::Values(6, 11, 16, 17, 19));

struct RampCase {
    const char* name;
    Palette pal;
    int lo, hi;
    float top = 50;  // least brightness of the last entry
};
void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class LightRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P(LightRamp, BrightensWithTheIndex) {
    // Additive light and blur move pixels along the index, so brightness must follow it. (The
    // sun scene darkens its whole palette by 15, so its top is dimmer.)
    const RampCase& r = GetParam();
    EXPECT_LE(luminance(r.pal, static_cast<std::uint8_t>(r.lo)), 4.0f);
    for (int i = r.lo + 1; i <= r.hi; ++i)
        EXPECT_GE(luminance(r.pal, static_cast<std::uint8_t>(i)) + 0.75f,
                  luminance(r.pal, static_cast<std::uint8_t>(i - 1)))
            << r.name << " entry " << i;
    EXPECT_GE(luminance(r.pal, static_cast<std::uint8_t>(r.hi)), r.top) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Palettes, LightRamp,
                         ::testing::Values(RampCase{"record 7", make_palette_record(7), 0, 239},
                                           RampCase{"record 11", make_palette_record(11), 0, 239},
                                           RampCase{"record 22", make_palette_record(22), 0, 217},
                                           RampCase{"alku", pictures()[2].palette, 0, 255},
                                           RampCase{"arkipaiva", view_arkipaiva(pictures()[10].palette), 0, 223},
                                           RampCase{"sorkki", view_sorkki(pictures()[12].palette), 1, 219, 45}),
                         [](const ::testing::TestParamInfo<RampCase>& i) {
                             std::string s = i.param.name;
                             std::replace(s.begin(), s.end(), ' ', '_');
                             return s;
                         });

}  // namespace
}  // namespace demo33::pictures
