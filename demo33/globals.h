#pragma once
// The show's global variables, all in one place with their original names and widths:
// integer = int16_t, word = uint16_t, byte = uint8_t, shortint = int8_t, longint = int32_t.
// Every one starts at zero (or its declared value) and scenes rely on that; the working
// variables (i, k, x, y, d, r, ...) are shared by the scenes and the drawing primitives.
#include <array>
#include <cstdint>

#include "platform/midas.h"
#include "platform/real48.h"
#include "platform/segment.h"

namespace demo33 {

using platform::Seg;

struct Globals {
    // Screen buffers, named by segment.
    Seg vs, vs2, vs3, vs4, vs5;

    // Music.
    platform::mpModule* module = nullptr;
    platform::mpInformation* info = nullptr;
    platform::ModulePlayer* MP = nullptr;
    std::array<char, 257> str{};

    // Small sine tables of the driver.
    std::array<std::int8_t, 256> sini{};
    std::array<std::int8_t, 256> cosi{};

    // Working variables shared by everybody.
    std::int32_t i = 0;
    std::uint16_t k = 0;
    std::int16_t x = 0, y = 0, z = 0;
    std::int16_t d = 0;
    std::uint16_t r = 0;
    std::int16_t a = 0, b = 0, c = 0, o = 0;
    std::int16_t w = 0;
    std::int16_t se = 0;
    std::int16_t yy = 0, xx = 0;
    std::int16_t paa = 0;
    std::uint16_t ii = 0;
    std::int16_t oo = 0;
    std::int16_t oe = 0;
    std::int16_t i1 = 0, i2 = 0, i3 = 0;

    // Stage of the current scene, and the brightness steps of the line routines.
    std::int16_t tovri = 0;
    std::uint8_t ehe = 0;
    std::uint8_t ve = 0;
    std::int16_t e = 0;

    // alku
    std::uint8_t da = 0;
    std::int16_t ee = 0;
    std::uint8_t rumpa = 0;
    std::int16_t pauk = 0;
    std::uint8_t cor = 0;

    // The point cloud (alku builds it, vertoki turns it).
    std::uint16_t pnum = 0;
    platform::Real48 re;
    std::int16_t scale = 0;
    std::uint8_t xangle = 0, yangle = 0, zangle = 0;
    std::int16_t xsin = 0, xcos = 0, ysin = 0, ycos = 0, zsin = 0, zcos = 0;
    std::int16_t ppx = 0, ppy = 0, ppz = 0, xt = 0, yt = 0, zt = 0;
    std::array<std::int16_t, 1051> sincos{};
    std::array<std::array<std::int16_t, 3>, 1051> piste{};  // entries 1..1050
    std::array<std::int16_t, 1051> vx{}, vy{};
    std::uint16_t ll = 0;
    std::uint8_t cota = 0, coo = 0;
    bool fade = false, fade3 = false;
    std::int16_t kohta = 0;

    // Grids and lookups (trangi, kurttu, kellik, arkipaiva, tyravyo).
    std::int16_t de = 0, dd = 0, dr = 0, h = 0, f = 0;
    std::int16_t count = 0;
    std::int16_t kaa = 0;
    std::uint8_t pa = 0, va = 0;
    std::int16_t lll = 0, ddd = 0;

    // paskaa
    std::int16_t xp = 0, yp = 0;
    std::int32_t g = 0;
    std::array<std::int16_t, 100> yys{};

    // sorkki
    std::array<std::uint16_t, 4> pax{}, pay{};
    std::int16_t rr = 0;
    std::int16_t ig = 0, bg = 0;
    std::uint16_t el = 0;
    bool pois = false;
};

}  // namespace demo33
