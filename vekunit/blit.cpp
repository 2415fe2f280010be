// Rectangle copies and whole-buffer filters. Offsets are 16-bit and wrap with their type;
// rectangles are not clipped (the callers keep them inside their buffers).
#include <cstring>

#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vekunit {

// Copies an xk x yk rectangle from (x, y) in mista to (xn, yn) in mihin two bytes at a time; both
// buffers have rows of 320 bytes.
void Vekunit::laita2(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                     std::uint16_t yn, Seg mista, Seg mihin) {
    auto s = static_cast<std::uint16_t>(y * 320 + x);
    auto d = static_cast<std::uint16_t>(yn * 320 + xn);
    for (std::uint16_t row = 0; row < yk; ++row) {
        for (std::uint16_t unit = 0; unit < xk / 2; ++unit) {
            mihin[d] = mista[s];
            mihin[static_cast<std::uint16_t>(d + 1)] = mista[static_cast<std::uint16_t>(s + 1)];
            s = static_cast<std::uint16_t>(s + 2);
            d = static_cast<std::uint16_t>(d + 2);
        }
        // Having moved xk along the row, adding 320 - xk lands on the next row's first column. The
        // 16-bit casts keep offsets inside 0..65535.
        s = static_cast<std::uint16_t>(s + 320 - xk);
        d = static_cast<std::uint16_t>(d + 320 - xk);
    }
}

// The same copy in groups of four bytes, counting xk / 4 groups per row.
void Vekunit::sprite(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                     std::uint16_t yn, Seg mista, Seg mihin) {
    auto s = static_cast<std::uint16_t>(y * 320 + x);
    auto d = static_cast<std::uint16_t>(yn * 320 + xn);
    for (std::uint16_t row = 0; row < yk; ++row) {
        for (std::uint16_t unit = 0; unit < xk / 4; ++unit) {
            for (int b = 0; b < 4; ++b)
                mihin[static_cast<std::uint16_t>(d + b)] = mista[static_cast<std::uint16_t>(s + b)];
            s = static_cast<std::uint16_t>(s + 4);
            d = static_cast<std::uint16_t>(d + 4);
        }
        s = static_cast<std::uint16_t>(s + 320 - xk);
        d = static_cast<std::uint16_t>(d + 320 - xk);
    }
}

// Copies byte by byte but skips source pixels equal to tausta, so that colour lets the destination
// show through.
void Vekunit::mies3(std::uint8_t tausta, std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk,
                    std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin) {
    auto s = static_cast<std::uint16_t>(y * 320 + x);
    auto d = static_cast<std::uint16_t>(yn * 320 + xn);
    for (std::uint16_t row = 0; row < yk; ++row) {
        for (std::uint16_t col = 0; col < xk; ++col) {
            const std::uint8_t p = mista[s];
            if (p != tausta) mihin[d] = p;
            s = static_cast<std::uint16_t>(s + 1);
            d = static_cast<std::uint16_t>(d + 1);
        }
        s = static_cast<std::uint16_t>(s + 320 - xk);
        d = static_cast<std::uint16_t>(d + 320 - xk);
    }
}

// Forwards every argument unchanged to mies3.
void Vekunit::mies4(std::uint8_t taustad, std::uint16_t xd, std::uint16_t yd, std::uint16_t xkd, std::uint16_t ykd,
                    std::uint16_t xnd, std::uint16_t ynd, Seg mistad, Seg mihind) {
    mies3(taustad, xd, yd, xkd, ykd, xnd, ynd, mistad, mihind);
}

// Darkens all 64000 bytes, a 320 x 200 screen, by pale and stops at 0 instead of wrapping: with
// pale 3, 5 becomes 2 and 2 becomes 0.
void Vekunit::motblur(Seg segi, std::uint8_t pale) {
    std::uint8_t* b = segi.data();
    for (int o = 0; o < 64000; ++o) b[o] = b[o] > pale ? static_cast<std::uint8_t>(b[o] - pale) : 0;
}

}  // namespace vekunit
