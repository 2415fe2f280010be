// Scene killi: a picture seen through a drifting displacement map on the even lines, with
// rectangles of a third picture stamped over the flow in seven stages; jumping noise on the
// odd lines; six palette flashes on the music. It ends by preparing trangi's buffers, palette
// and random numbers.
#include <cmath>
#include <cstdint>

#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::killi() {
    setAllColours(0);
    tovri = 0;

    for (;;) {
        escTest();
        tsang(static_cast<std::uint16_t>(Random(10000) + 1));
        musicRefresh();
        x = static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::sin(0.01L * d) * 2)) + 4);
        y = static_cast<std::int16_t>(
            static_cast<std::int32_t>(std::trunc(std::cos(0.013L * static_cast<std::int16_t>(d + 80)) * 3)) + 3);

        // Lookup: every third pixel takes the texture pixel that its two map bytes name, a
        // selecting the row in steps of four and b the column. At 63,999 the second map byte
        // is the first byte of the margin.
        const std::uint8_t* map = vs2.data();
        const std::uint8_t* texture = vs.data();
        std::uint8_t* out = vs3.data();
        for (std::uint32_t c = 63999; c >= 3; c -= 3) {
            auto o = static_cast<std::uint16_t>(1280u * map[c] + map[c + 1]);
            if (o >= 64000) o = static_cast<std::uint16_t>(o - 64000);
            out[c] = texture[o];
        }

        // Drift: the map read as overlapping little-endian words, so every add carries into
        // the next byte; the last word reaches byte 64,000, in the margin.
        driftWords(vs2.data(), 64000, static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(x));
        ++d;
        smooth2(vs3);

        // Flashes, in order; the last one fired in a frame sets the colour.
        const std::uint16_t pos = info->pos;
        const std::uint16_t row = info->row;
        if (row > 11 && tovri < 1) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 23 && tovri < 2) {
            ++tovri;
            setAllColours(0);
        }
        if (row > 31 && tovri < 3) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 47 && tovri < 4) {
            ++tovri;
            setAllColours(0);
        }
        if (row > 55 && tovri < 5) {
            ++tovri;
            setAllColours(63);
        }
        if (row > 31 && pos == 9 && tovri < 6) {
            ++tovri;
            setAllColours(0);
        }

        // Stamps of the current stage, in table order.
        if (tovri < 1) mies3(1, 39, 16, 113, 23, 58, 7, vs4, vs3);
        if (tovri >= 1 && tovri <= 3) mies3(1, 10, 48, 82, 45, 2, 30, vs4, vs3);
        if (tovri >= 2 && tovri <= 3) mies3(1, 127, 58, 50, 25, 80, 69, vs4, vs3);
        if (tovri == 3) mies3(1, 177, 7, 97, 50, 10, 96, vs4, vs3);
        if (tovri >= 4 && tovri <= 5) mies3(1, 6, 134, 97, 35, 130, 46, vs4, vs3);
        if (tovri == 5) mies3(1, 121, 127, 154, 41, 130, 86, vs4, vs3);
        if (tovri >= 6) mies3(1, 132, 95, 95, 26, 20, 140, vs4, vs3);

        fadetopalette(0, 255, 4);
        flip400b(vs3, SegA000, 0);
        flip400b(vs5, SegA000, 1);
        if (pos >= 10) break;
    }

    // Ending: a black screen, then the buffers, palette and random numbers trangi starts from.
    cls(vs);
    cls(vs2);
    cls(vs3);
    flip400b(vs, SegA000, 0);
    flip400b(vs, SegA000, 1);
    emspage(4);
    flip(emmpage, vs2);
    clear(vs, 50);
    RandSeed = 13295;
    loadpalettez(22, 0, 1);
    // The whole buffer, margin included: trangi's shifts read the margin.
    for (std::uint32_t n = 0; n <= 65535; ++n) {
        k = static_cast<std::uint16_t>(n);
        vs4[k] = static_cast<std::uint8_t>(Random(7) + 224);
    }
    getpalette();
}

}  // namespace demo33
