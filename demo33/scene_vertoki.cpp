// Scene vertoki: alku's cloud of 1000 points turning about three axes, drawn as blobs with
// trails on the even lines; jumping colour noise with cut-outs of two pictures on the odd
// lines, one more stage per cue. It ends by fading picture 5 in from white while the
// texture, displacement map and stamp picture of killi are prepared.
#include <cmath>
#include <cstdint>

#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

// Products and sums wrap at 16 bits, as the 16-bit registers held them.
inline std::int16_t mul16(std::int16_t p, std::int16_t q) { return static_cast<std::int16_t>(p * q); }
inline std::int16_t asr7(std::int16_t v) { return static_cast<std::int16_t>(v >> 7); }

}  // namespace

void Show::drotate() {
    ++zangle;
    xangle = static_cast<std::uint8_t>(xangle + 2);
    ++yangle;
    xsin = sincos[xangle];
    xcos = sincos[static_cast<std::uint8_t>(xangle + 192)];
    ysin = sincos[yangle];
    ycos = sincos[static_cast<std::uint8_t>(yangle + 192)];
    zsin = sincos[zangle];
    zcos = sincos[static_cast<std::uint8_t>(zangle + 192)];

    for (w = 1; w <= static_cast<std::int32_t>(pnum); ++w) {
        ppx = piste[w][0];
        ppy = piste[w][1];
        ppz = piste[w][2];
        yt = static_cast<std::int16_t>(mul16(xcos, ppy) - mul16(xsin, ppz));
        zt = static_cast<std::int16_t>(mul16(xsin, ppy) + mul16(xcos, ppz));
        y = asr7(yt);
        z = asr7(zt);
        xt = static_cast<std::int16_t>(mul16(ycos, ppx) - mul16(ysin, z));
        zt = static_cast<std::int16_t>(mul16(ysin, ppx) + mul16(ycos, z));
        x = asr7(xt);
        z = asr7(zt);
        xt = static_cast<std::int16_t>(mul16(zsin, y) - mul16(zcos, x));
        yt = static_cast<std::int16_t>(mul16(zsin, x) + mul16(zcos, y));
        x = asr7(xt);
        y = asr7(yt);
        // Perspective: the product in 32 bits, the quotient cut toward zero. The cloud never
        // comes near the eye (z stays far above -200); a point exactly at it is put off-screen
        // instead of dividing by zero.
        const std::int32_t depth = z + 200;
        if (depth == 0) {
            x = 0;
            y = 0;
        } else {
            x = static_cast<std::int16_t>(static_cast<std::int32_t>(scale) * x / depth + 160);
            y = static_cast<std::int16_t>(static_cast<std::int32_t>(scale) * y / depth + 100);
        }
        vx[w] = x;
        vy[w] = y;
    }

    if (cota < 21) {
        for (w = 1; w <= static_cast<std::int32_t>(pnum); ++w)
            if (vx[w] > 2 && vx[w] < 318 && vy[w] > 2 && vy[w] < 198)
                sprite2(0, 0, 0, 10, 8, static_cast<std::uint16_t>(vx[w]), static_cast<std::uint16_t>(vy[w]), vs, vs2);
    }
    smooth2(vs2);
    flip400b(vs2, SegA000, 0);
    flip400b(vs4, SegA000, 1);
    motblur(vs2, 5);
}

void Show::vertoki() {
    for (;;) {
        drotate();
        kohta = static_cast<std::int16_t>(Random(10000) + 1);
        tsang3(static_cast<std::uint16_t>(kohta), emmpage, vs4);

        // Cut-outs of the current stage over the noise, later ones over earlier ones.
        if (tovri < 3) mies4(1, 23, 0, 233, 44, 16, 5, vs3, vs4);
        if (tovri >= 2 && tovri <= 4) mies4(1, 154, 125, 54, 26, 98, 49, vs3, vs4);
        if (tovri >= 3 && tovri <= 4) mies4(1, 5, 62, 125, 44, 38, 79, vs3, vs4);
        if (tovri >= 4 && tovri <= 6) mies4(1, 16, 107, 36, 25, 188, 99, vs3, vs4);
        if (tovri >= 5 && tovri <= 6) mies4(1, 8, 134, 77, 47, 8, 129, vs3, vs4);
        if (tovri == 6) mies4(1, 170, 74, 110, 26, 118, 152, vs3, vs4);
        if (tovri == 7) mies4(1, 60, 9, 169, 44, 88, 122, vs5, vs4);
        if (tovri >= 8) mies4(1, 60, 77, 170, 96, 67, 52, vs5, vs4);

        musicRefresh();

        // Stage cues, in order; several can fire in one frame, each flashes white.
        const std::uint16_t pos = info->pos;
        const std::uint16_t row = info->row;
        if (row > 23 && tovri < 2) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 31 && tovri < 3) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 55 && tovri < 4) {
            ++tovri;
            setAllColours(63);
        }
        if (pos == 6 && row > 0 && tovri < 5) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 23 && pos == 6 && tovri < 6) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 55 && pos == 6 && tovri < 7) {
            ++tovri;
            setAllColours(63);
        }
        if (pos == 7 && tovri < 8) {
            ++tovri;
            setAllColours(63);
        }

        escTest();
        if (pos == 7) fade = true;
        // The end cue also holds once the music is past position 7, so a record that skips
        // the rest of position 7 cannot keep the scene running for ever.
        if ((pos == 7 && row > 23) || pos > 7) fade3 = true;

        if (fade && !fade3) {
            fadetoblack(0, 150, 3);
            fadetopalette(151, 255, 4);
            re = re - 0.0005L;
            ++cota;
        } else if (!fade3) {
            fadetopalette(0, 255, 4);
        }
        if (esci()) return;
        if (fade3) {
            cls(vs2);
            fadetowhite(0, 255, 1);
            ++coo;
        }
        ++ll;
        scale = static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::sin(re * ll) * 330)) + 360);
        if (coo == 1) break;
    }

    // Ending: picture 5 shown white, killi's map (bank 7 with rings), texture and stamps.
    loadpaleescipak(5, vs2);
    setAllColours(63);
    flip400b(vs2, SegA000, 1);
    flip400b(vs2, SegA000, 0);
    emspage(7);
    flip(emmpage, vs2);
    for (x = 0; x <= 319; ++x)
        for (y = 0; y <= 199; ++y) {
            // The squared distance wraps at 16 bits near the corners (35,600 becomes -29,936).
            const auto t = static_cast<std::int16_t>((160 - x) * (160 - x) + (100 - y) * (100 - y));
            const auto ring = std::lround(std::sin(0.005L * t) * 8);
            const auto off = static_cast<std::uint16_t>(320 * y + x);
            vs2[off] = static_cast<std::uint8_t>(vs2[off] + ring);
        }
    emspage(15);
    flip(emmpage, vs);
    for (std::uint32_t n = 0; n < 64000; ++n) {
        const auto off = static_cast<std::uint16_t>(n);
        vs[off] = static_cast<std::uint8_t>(vs[off] + 10);
    }
    emspage(14);
    flip(emmpage, vs4);
    do {
        fadetopalette(0, 255, 1);
        musicRefresh();
        escTest();
    } while (info->pos < 8);

    // A pattern that shows only while the next palette is read.
    for (i = 1; i <= 252; ++i)
        setcolor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i / 9) ^ 9),
                 static_cast<std::uint8_t>((i / 18) & 16), static_cast<std::uint8_t>((i / 6) & 8));
    loadpalettez(11, 0, 1);
    emspage(1);
    for (std::uint32_t n = 0; n <= 64000; ++n) {
        k = static_cast<std::uint16_t>(n);
        emmpage[k] = static_cast<std::uint8_t>(Random(8) + 240);
    }
    for (i = 240; i <= 255; ++i) {
        const auto grey = static_cast<std::uint8_t>(4 * (i - 240));
        setcolor(static_cast<std::uint8_t>(i), grey, grey, grey);
    }
    getpalette();
    setAllColours(0);
}

}  // namespace demo33
