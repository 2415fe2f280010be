// Scene kellik: a full-screen grid of 33 glowing lines swings in vs, which loses 1 a frame and
// is smoothed; the whole glow is looked up every frame through the picture map in vs2, scrolling
// 4 rows up and 5 columns right a frame, and shown on the even lines in the red and green of
// the constant palette `pal`. The odd lines show jumping grey noise with a stamp of picture 18
// that changes on row 3 of positions 15 to 18, where colours 224..240 also drop to black and
// fade back. The scene returns when the music reaches position 19.
#include <array>
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

// Anchor colours of the glow palette; the entries between two anchors run linearly from one to
// the other (rounded to the nearest step). The glow of kellik is shown without blue, so red and
// green make the picture: a contour map of ember light. The ground is a deep crimson that
// darkens to black, and narrow bright bands at a few glow levels draw the warped grid as
// contour lines, hotter with the level: dim red at 36 and 72 (so the first faint glow of the
// scene already draws), dim green at 48 and 100, red at 128, scarlet at 164, orange at 200 and
// lime at the peaks (223). Most of the screen stays dark, so the grey words
// of the odd lines stand out over it. Blue is kept for the full colour of each entry. Entries
// 224..255 hold the two grey ramps the scene uses there.
struct Anchor {
    int index;
    int r, g, b;
};
constexpr Anchor kAnchors[] = {
    {0, 0, 0, 0},      {23, 0, 0, 0},     {24, 2, 0, 0},     {30, 4, 0, 1},    {36, 20, 3, 4},
    {42, 4, 0, 1},     {48, 1, 6, 14},    {54, 5, 0, 1},     {66, 6, 0, 1},    {72, 30, 8, 6},
    {78, 7, 0, 2},     {92, 7, 0, 2},     {100, 11, 13, 23}, {108, 8, 0, 2},   {120, 9, 0, 2},
    {128, 32, 11, 18}, {136, 10, 0, 2},   {154, 11, 1, 2},   {164, 52, 14, 6}, {174, 12, 1, 2},
    {190, 13, 2, 2},   {200, 53, 29, 10}, {208, 15, 3, 3},   {214, 18, 6, 6},  {223, 34, 44, 58},
};

constexpr int lerpRounded(int from, int to, int step, int steps) {
    const int num = 2 * (to - from) * step;
    const int q = num >= 0 ? (num + steps) / (2 * steps) : -((-num + steps) / (2 * steps));
    return from + q;
}

constexpr std::array<std::uint8_t, 768> makePal() {
    std::array<std::uint8_t, 768> p{};
    constexpr int kCount = sizeof kAnchors / sizeof kAnchors[0];
    for (int a = 0; a + 1 < kCount; ++a) {
        const Anchor& lo = kAnchors[a];
        const Anchor& hi = kAnchors[a + 1];
        const int steps = hi.index - lo.index;
        for (int t = 0; t <= steps; ++t) {
            const int e = lo.index + t;
            p[3 * e] = static_cast<std::uint8_t>(lerpRounded(lo.r, hi.r, t, steps));
            p[3 * e + 1] = static_cast<std::uint8_t>(lerpRounded(lo.g, hi.g, t, steps));
            p[3 * e + 2] = static_cast<std::uint8_t>(lerpRounded(lo.b, hi.b, t, steps));
        }
    }
    for (int e = 224; e <= 255; ++e) {
        const auto grey = static_cast<std::uint8_t>(4 * ((e - 224) % 16));
        p[3 * e] = p[3 * e + 1] = p[3 * e + 2] = grey;
    }
    return p;
}

}  // namespace

// kellik's constant palette: 256 entries of red, green and blue, each 0..63.
extern constexpr std::array<std::uint8_t, 768> pal = makePal();

static_assert(pal[3 * 24] == 2 && pal[3 * 24 + 1] == 0 && pal[3 * 24 + 2] == 0);
static_assert(pal[3 * 48] == 1 && pal[3 * 48 + 1] == 6 && pal[3 * 48 + 2] == 14);
static_assert(pal[3 * 223] == 34 && pal[3 * 223 + 1] == 44 && pal[3 * 223 + 2] == 58);

void Show::kellik() {
    flip(vs3, vs4);
    emspage(8);
    flip(emmpage, vs2);
    tovri = 0;
    yy = 0;
    xx = 0;
    d = 0;
    for (i = 0; i <= 223; ++i) setcolor(static_cast<std::uint8_t>(i), pal[3 * i], pal[3 * i + 1], 0);
    for (i = 224; i <= 239; ++i) {
        const auto grey = static_cast<std::uint8_t>(4 * (i - 224));
        setcolor(static_cast<std::uint8_t>(i), grey, grey, grey);
    }
    for (i = 240; i <= 255; ++i) {
        const auto grey = static_cast<std::uint8_t>(4 * (i - 240));
        setcolor(static_cast<std::uint8_t>(i), grey, grey, grey);
    }
    getpalette();
    cls(vs);
    cls(vs5);
    ve = 22;
    emspage(9);

    for (;;) {
        escTest();
        tsang3(static_cast<std::uint16_t>(Random(20000) + 1), vs4, vs5);
        xx = static_cast<std::int16_t>(xx - 4);
        yy = static_cast<std::int16_t>(yy + 5);
        h = trunc16(std::sin(0.033L * d) * 68);
        f = trunc16(std::cos(0.03L * d) * 80);
        musicRefresh();

        // Stage cues, in order: each blacks out colours 224..240, which then fade back.
        if (info->row > 2 && info->pos == 15 && tovri < 1) {
            ++tovri;
            setColours(224, 240, 0);
        }
        if (info->row > 2 && info->pos == 16 && tovri < 2) {
            ++tovri;
            setColours(224, 240, 0);
        }
        if (info->row > 2 && info->pos == 17 && tovri < 3) {
            ++tovri;
            setColours(224, 240, 0);
        }
        if (info->row > 2 && info->pos == 18 && tovri < 4) {
            ++tovri;
            setColours(224, 240, 0);
        }

        if (d % 30 == 0 && ve < 25) ++ve;
        motblur(vs, 1);
        for (x = -1; x <= 18; ++x)
            lineb(static_cast<std::uint16_t>(21 * x + h), static_cast<std::uint16_t>(f),
                  static_cast<std::uint16_t>(21 * x - h), static_cast<std::uint16_t>(199 - f), 1);
        for (y = -1; y <= 11; ++y)
            lineb(static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(20 * y + h),
                  static_cast<std::uint16_t>(319 - f), static_cast<std::uint16_t>(20 * y - h), 1);
        smooth2(vs);

        // Lookup: map byte a picks the row and b the column, both scrolled; one fold brings
        // every offset below 64,000. Byte 0 of vs3 is not written.
        const std::uint8_t* map = vs2.data();
        const std::uint8_t* trails = vs.data();
        std::uint8_t* out = vs3.data();
        for (std::uint32_t c = 63999; c >= 1; --c) {
            auto o = static_cast<std::uint16_t>((map[c] + xx) * 320 + map[c + 1] + yy);
            if (o >= 64000) o = static_cast<std::uint16_t>(o - 64000);
            out[c] = trails[o];
        }
        d = static_cast<std::int16_t>(d + 1);
        smooth2(vs3);
        flip400b(vs3, SegA000, 0);
        if (tovri > 0) fadetopalette(224, 240, 1);

        if (tovri == 1) mies3(1, 21, 10, 127, 48, 70, 4, emmpage, vs5);
        if (tovri == 2) mies3(1, 170, 21, 103, 48, 10, 21, emmpage, vs5);
        if (tovri == 3) mies3(1, 17, 68, 150, 48, 110, 38, emmpage, vs5);
        flip400b(vs5, SegA000, 1);
        if (info->pos >= 19) return;
    }
}

}  // namespace demo33
