// Scene trangi: a swinging grid of glowing lines is blurred in vs, looked up through the
// picture map in vs2 every second frame and merged (brighter value wins) into the trail layer
// vs3 on the odd lines; the even lines show the jittering noise of vs4 with stamps of banks 5
// and 6. Five cues flash the palette; from row 32 of position 11 it fades to black over 32
// updates, colours 218..224 excepted, and the last image stays until position 12.
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::trangi() {
    tovri = 0;
    fade = false;
    xx = 0;
    ehe = 20;
    de = 130;
    d = 0;
    count = 0;
    oo = 0;
    getpalette();
    setAllColours(63);

    for (;;) {
        escTest();
        musicRefresh();
        dd = trunc16(std::sin(0.026L * de) * 35);
        de = static_cast<std::int16_t>(de + 1);
        xx = static_cast<std::int16_t>(xx - dd);
        d = static_cast<std::int16_t>(d + 1);

        // Flashes, in order; the last one fired in a frame sets the colour.
        if (info->row > 11 && tovri < 1) {
            ++tovri;
            setAllColours(63);
        }
        if (info->row > 23 && tovri < 2) {
            ++tovri;
            setAllColours(0);
        }
        if (info->row > 31 && tovri < 3) {
            ++tovri;
            setAllColours(63);
        }
        if (info->row > 47 && tovri < 4) {
            ++tovri;
            setAllColours(0);
        }
        if (info->row > 55 && tovri < 5) {
            ++tovri;
            setAllColours(63);
        }

        if (!fade) fadetopalette(0, 255, 3);

        h = trunc16(std::sin(0.013L * dd) * 60);
        f = trunc16(std::cos(0.014L * dd) * 60);
        for (x = 5; x <= 10; ++x)
            linea(static_cast<std::uint16_t>(21 * x + h), static_cast<std::uint16_t>(f),
                  static_cast<std::uint16_t>(21 * x - h), static_cast<std::uint16_t>(199 - f), 1);
        for (y = 2; y <= 8; ++y)
            linea(static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(20 * y + h),
                  static_cast<std::uint16_t>(319 - f), static_cast<std::uint16_t>(20 * y - h), 1);

        if (d == 2) {
            // After the 32nd fade update only the tail of the update runs, and d is no longer
            // reset: it counts on past 2, so this was the last update.
            if (count != 32) {
                tsang2(static_cast<std::int16_t>(Random(1500) + 1));
                smooth2(vs);
                if (ehe > 5) --ehe;
                xx = static_cast<std::int16_t>(trunc16(std::sin(0.01L * de) * 7) + 2);
                yy = static_cast<std::int16_t>(trunc16(std::cos(0.022L * static_cast<std::int16_t>(de + 80)) * 6) + 2);

                // Lookup and merge. The map word of a pixel is counted up as it is read, so a
                // carry changes the first byte of the next pixel's word before that is read.
                // The column term x starts at 319 and drops by one every 199 pixels.
                std::uint16_t p = 0;
                for (x = 319; x >= 1; --x) {
                    for (int n = 0; n < 199; ++n, ++p) {
                        const std::uint16_t W = vs2.word(p);
                        vs2.setWord(p, static_cast<std::uint16_t>(W + 1));
                        const auto s = static_cast<std::uint16_t>(5 * W + f + x + dd);
                        if (s <= 64000) {  // 64,000 is the first byte of the margin
                            const std::uint8_t v = vs[s];
                            if (v > vs3[p]) vs3[p] = v;
                        }
                    }
                }
                d = 0;

                // Map drift over byte triples: the word at 3j gains xx, then the overlapping
                // word at 3j + 1 gains yy.
                for (std::uint32_t j = 0; j <= 21332; ++j) {
                    const auto o3 = static_cast<std::uint16_t>(3 * j);
                    vs2.setWord(o3, static_cast<std::uint16_t>(vs2.word(o3) + xx));
                    const auto o4 = static_cast<std::uint16_t>(o3 + 1);
                    vs2.setWord(o4, static_cast<std::uint16_t>(vs2.word(o4) + yy));
                }
                oo = static_cast<std::int16_t>(oo + 1);
                smooth2(vs3);
            }

            emspage(5);
            if (tovri < 3) mies3(1, 14, 0, 67, 44, 50, 9, emmpage, vs5);
            if (tovri >= 1 && tovri <= 2) mies3(1, 18, 45, 127, 29, 20, 55, emmpage, vs5);
            if (tovri == 2) mies3(1, 17, 75, 102, 45, 70, 90, emmpage, vs5);
            if (tovri >= 3 && tovri <= 4) mies3(1, 23, 120, 48, 23, 10, 125, emmpage, vs5);
            if (tovri == 4) mies3(1, 25, 144, 167, 29, 130, 147, emmpage, vs5);
            if (tovri >= 5) {
                emspage(6);
                mies3(1, 0, 0, 168, 145, 35, 46, emmpage, vs5);
                emspage(5);
                mies3(1, 88, 0, 218, 44, 46, 72, emmpage, vs3);
            }

            if (info->pos == 11 && info->row > 31) fade = true;
            if (fade && count < 32) {
                fadetoblack(225, 255, 2);
                fadetoblack(0, 217, 2);
                ++count;
            }
            if (!fade) fadetopalette(0, 255, 3);
            flip400b(vs5, SegA000, 0);
            if (count < 31) flip400b(vs3, SegA000, 1);
            if (count == 31) {
                setColours(0, 210, 0);
                cls(vs3);
                flip400b(vs3, SegA000, 1);
            }
            motblur(vs3, 9);
        }

        if ((oo & 1) == 0 && count < 32) kolorkilor(1, 217);
        if (info->pos >= 12) return;
    }
}

}  // namespace demo33
