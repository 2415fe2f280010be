// Additive lines and plots: light is added to what a buffer holds, so crossings glow brighter.
#include <cmath>
#include <utility>

#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

// The common line walk, in signed 16-bit arithmetic. `visit(x, y)` returns false to end the
// line at once. Both end points are visited; at a tie the walk steps diagonally.
template <typename Visit>
void walk(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, Visit visit) {
    auto x = static_cast<std::int16_t>(xstart);
    auto y = static_cast<std::int16_t>(ystart);
    auto a = static_cast<std::int16_t>(xend - xstart);
    auto b = static_cast<std::int16_t>(yend - ystart);
    std::int16_t dx_diag = 1, dy_diag = 1;
    if (a < 0) a = static_cast<std::int16_t>(-a), dx_diag = -1;
    if (b < 0) b = static_cast<std::int16_t>(-b), dy_diag = -1;
    std::int16_t dx_nondiag, dy_nondiag;
    if (a < b) {
        std::swap(a, b);
        dx_nondiag = 0;
        dy_nondiag = dy_diag;
    } else {
        dx_nondiag = dx_diag;
        dy_nondiag = 0;
    }
    const auto nondiag_inc = static_cast<std::int16_t>(2 * b);
    auto d = static_cast<std::int16_t>(2 * b - a);
    const auto diag_inc = static_cast<std::int16_t>(2 * b - 2 * a);
    // a + 1 visits, counted as a word (a is 32,768 only for a span that overflows 16 bits).
    const std::uint32_t count = static_cast<std::uint16_t>(a) + 1u;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!visit(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y))) return;
        if (d < 0) {
            x = static_cast<std::int16_t>(x + dx_nondiag);
            y = static_cast<std::int16_t>(y + dy_nondiag);
            d = static_cast<std::int16_t>(d + nondiag_inc);
        } else {
            x = static_cast<std::int16_t>(x + dx_diag);
            y = static_cast<std::int16_t>(y + dy_diag);
            d = static_cast<std::int16_t>(d + diag_inc);
        }
    }
}

inline bool inside(std::uint16_t x, std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
    return x >= x0 && x <= x1 && y >= 1 && y <= 198;
}

inline std::uint16_t at(std::uint16_t x, std::uint16_t y) { return static_cast<std::uint16_t>(320 * y + x); }

}  // namespace

void Show::lina(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend) {
    walk(xstart, ystart, xend, yend, [&](std::uint16_t px, std::uint16_t py) {
        if (!inside(px, py, 1, 318)) return false;
        std::uint8_t& v = vs3[at(px, py)];
        v = v < 209 ? static_cast<std::uint8_t>(v + 12) : 218;
        return true;
    });
}

void Show::livalo(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend) {
    const auto step = static_cast<std::uint16_t>(1 + (static_cast<std::uint16_t>(e) >> 3));
    walk(xstart, ystart, xend, yend, [&](std::uint16_t px, std::uint16_t py) {
        if (inside(px, py, 2, 317)) {
            std::uint8_t& v = vs3[at(px, py)];
            if (v < 66) v = static_cast<std::uint8_t>(v + step);
        }
        return true;
    });
}

void Show::linea(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t) {
    walk(xstart, ystart, xend, yend, [&](std::uint16_t px, std::uint16_t py) {
        if (inside(px, py, 1, 318)) {
            std::uint8_t& v = vs[at(px, py)];
            if (v < 245) v = static_cast<std::uint8_t>(v + ehe);
        }
        return true;
    });
}

void Show::lineb(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t) {
    walk(xstart, ystart, xend, yend, [&](std::uint16_t px, std::uint16_t py) {
        if (inside(px, py, 1, 318)) {
            std::uint8_t& v = vs[at(px, py)];
            if (v < 210) v = static_cast<std::uint8_t>(v + ve);
        }
        return true;
    });
}

void Show::putsini() {
    r = 0;
    for (x = 0; x <= 99; ++x) {
        yys[x] = static_cast<std::int16_t>(
            static_cast<std::int32_t>(std::trunc(std::sin(0.2L * x + g) * static_cast<long double>(r))));
        if (x < 10 && r < 10) ++r;
        ++g;
    }
    // Each row of the lower half is copied two bytes at a time from column 320 down to 1, so
    // bytes 1..321 of the row receive the source shifted by the row's own amount: bytes 320
    // and 321 are columns 0 and 1 of the next row, whose own pass rewrites column 1 only.
    // The two bytes past the picture that the last row would reach are not written; its
    // source is read up to 10 bytes into the margin of vs3.
    for (y = 100; y <= 199; ++y) {
        se = yys[y - 100];
        for (int col = 321; col >= 1; --col) {
            const int dest = 320 * y + col;
            if (dest < 64000) vs4[static_cast<std::uint16_t>(dest)] = vs3[static_cast<std::uint16_t>(dest + se)];
        }
    }
}

void Show::mies5b(std::int16_t x0, std::int16_t y0) {
    for (int row = 30; row >= 1; --row) {
        yy = static_cast<std::int16_t>(y0 + row);
        if (yy < 0 || yy >= 200) continue;
        for (int col = 30; col >= 1; --col) {
            paa = static_cast<std::int16_t>(x0 + col);
            if (paa < 0 || paa >= 320) continue;
            std::uint8_t& dest = vs2[static_cast<std::uint16_t>(320 * yy + paa)];
            const int sum = dest + vs[static_cast<std::uint16_t>(320 * row + col)];
            dest = static_cast<std::uint8_t>(sum > 128 ? 128 : sum);
        }
    }
}

void Show::puttext(std::uint16_t x0, std::uint16_t randi) {
    for (std::uint16_t n = 0; n <= 18999; ++n) {
        const auto p = static_cast<std::uint16_t>(x0 + 19000 - n);
        const auto q = static_cast<std::uint16_t>(x0 + randi + n);
        if (vs3[p] != 1 && emmpage[q] == 1) {
            const auto t = static_cast<std::uint16_t>(p + (p & static_cast<std::uint16_t>(oe)));
            vs4[static_cast<std::uint16_t>(t + ii)] = vs3[t];
        }
    }
}

void Show::fflip(Seg mista, Seg mihin) {
    for (int row = 0; row < 200; ++row)
        for (int col = row & 1; col < 320; col += 2) {
            const auto off = static_cast<std::uint16_t>(320 * row + col);
            mihin[off] = mista[off];
        }
}

}  // namespace demo33
