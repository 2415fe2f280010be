// Scene tyravyo: a swaying lattice of lines smeared through a lookup map that changes itself
// as it is read, on the even lines; shaken noise with cut-outs stepped by the music on the
// odd lines; palette flips to black or white at every cue.
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

// The cut-outs of stages first..last: source corner and size in the mapped bank, destination
// corner in vs5. Stages 0..3 come from bank 13, the later ones from bank 11.
struct CutOut {
    std::int16_t first, last;
    std::uint16_t x, y, xk, yk, xn, yn;
};
constexpr CutOut kCutOuts[] = {
    {0, 0, 5, 1, 93, 47, 50, 9},      {1, 1, 0, 49, 218, 46, 30, 19},     {2, 2, 2, 95, 112, 38, 80, 26},
    {3, 3, 3, 134, 204, 45, 20, 35},  {4, 5, 0, 0, 51, 22, 90, 5},        {5, 5, 52, 0, 60, 87, 20, 10},
    {6, 7, 0, 24, 47, 21, 40, 25},    {7, 7, 0, 45, 52, 24, 90, 75},      {8, 10, 112, 0, 31, 43, 150, 5},
    {9, 10, 7, 126, 240, 74, 45, 45}, {10, 10, 144, 4, 175, 122, 60, 55},
};

}  // namespace

void Show::tyravyo() {
    setAllColours(63);
    cls(vs);
    flip400b(vs, SegA000, 0);
    flip400b(vs, SegA000, 1);
    clear(vs, 50);
    emspage(4);
    flip(emmpage, vs2);
    ehe = 20;
    de = 130;
    d = 0;
    yy = 0;
    xx = 0;
    lll = 0;
    loadpalettez(7, 1, 0);
    for (int n = 240; n <= 255; ++n) {
        const auto grey = static_cast<std::uint8_t>(4 * (n - 240));
        palr[n] = palg[n] = palb[n] = grey;
    }
    emspage(12);
    flip(emmpage, vs4);
    emspage(13);
    tovri = 0;

    for (;;) {
        escTest();
        musicRefresh();
        dd = low16(Trunc(std::sin(0.026L * de) * 15.0L));
        dr = low16(Trunc(std::cos(0.026L * de + dd) * 14.0L));
        // Flashes to black (0) or white (63), in order. Several can fire in one pass when the
        // scene starts late; the last colour stays.
        const std::uint16_t pos = info->pos;
        const std::uint16_t row = info->row;
        if (row > 7 && tovri < 1) {
            ++tovri;
            setAllColours(0);
        }
        if (row > 15 && tovri < 2) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 23 && tovri < 3) {
            ++tovri;
            setAllColours(0);
        }
        if (row > 31 && tovri < 4) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 39 && tovri < 5) {
            ++tovri;
            setAllColours(0);
        }
        if (row > 47 && tovri < 6) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 55 && tovri < 7) {
            ++tovri;
            setAllColours(0);
        }
        if (pos == 23 && tovri < 8) {
            ++tovri;
            setAllColours(63);
        }
        if (pos == 23 && row > 7 && tovri < 9) {
            ++tovri;
            setAllColours(63);
        }
        if (pos == 23 && row > 15 && tovri < 10) {
            ++tovri;
            setAllColours(0);
        }
        if (pos == 23 && row > 23 && tovri < 11) {
            ++tovri;
            setAllColours(63);
        }
        ++de;
        xx = static_cast<std::int16_t>(xx + dd);
        yy = static_cast<std::int16_t>(yy + dr);
        ++d;
        h = low16(Trunc(std::sin(0.04L * yy) * 80.0L));
        f = low16(Trunc(std::cos(0.034L * xx) * 80.0L));
        fadetopalette(0, 255, 3);
        for (x = 0; x <= 18; ++x)
            linea(static_cast<std::uint16_t>(21 * x + h), static_cast<std::uint16_t>(f),
                  static_cast<std::uint16_t>(21 * x - h), static_cast<std::uint16_t>(199 - f), 1);
        // The bounds are taken once; when -dd > dr no cross line is drawn.
        const std::int16_t crossFirst = low16(-dd), crossLast = dr;
        for (std::int32_t n = crossFirst; n <= crossLast; ++n) {
            y = static_cast<std::int16_t>(n);
            linea(static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(20 * y + h),
                  static_cast<std::uint16_t>(319 - f), static_cast<std::uint16_t>(20 * y - h), 1);
        }

        if (d == 2) {
            tsang3(static_cast<std::uint16_t>(Random(20000) + 1), vs4, vs5);
            smooth2(vs);
            const std::int32_t T = Trunc(std::cos(0.01L * xx) * 440.0L);
            lll = low16(Trunc(std::sin(0.01L * yy) * T));
            if (ehe > 5) --ehe;
            xx = low16(Trunc(std::sin(0.01L * de) * 4.0L));
            yy = low16(Trunc(std::sin(0.013L * (de + 80)) * 5.0L));

            // The map is read as words and every word read is counted up by one; the carry
            // reaches the byte the next step reads.
            for (i = 0; i <= 63480; ++i) {
                const auto p = static_cast<std::uint16_t>(i);
                x = static_cast<std::int16_t>(319 - i / 199);
                const std::uint16_t W = vs2.word(p);
                vs2.setWord(p, static_cast<std::uint16_t>(W + 1));
                const auto t = static_cast<std::uint16_t>(5 * W + 4 * lll + f + x);
                if (t < 64000) vs3[p] = vs[t];
            }
            d = 0;

            const auto dx = static_cast<std::uint16_t>(xx);
            const auto dy = static_cast<std::uint16_t>(yy);
            for (std::uint32_t n = 0; n <= 21332; ++n) {
                const auto off = static_cast<std::uint16_t>(3 * n);
                vs2.setWord(off, static_cast<std::uint16_t>(vs2.word(off) + dx));
                const auto next = static_cast<std::uint16_t>(off + 1);
                vs2.setWord(next, static_cast<std::uint16_t>(vs2.word(next) + dy));
            }
            smooth2(vs3);

            for (const CutOut& cut : kCutOuts) {
                if (tovri < cut.first || tovri > cut.last) continue;
                if (tovri > 3) emspage(11);
                mies3(1, cut.x, cut.y, cut.xk, cut.yk, cut.xn, cut.yn, emmpage, vs5);
            }
            flip400b(vs3, SegA000, 0);
            flip400b(vs5, SegA000, 1);
        }

        ddd = static_cast<std::int16_t>(ddd + 1);
        if (ddd % 3 == 0) kolorkilor(1, 255);
        if (info->pos >= 24) return;
    }
}

}  // namespace demo33
