// Scene kurttu: a 168 x 145 cut-out of picture 9 wobbles in a double sine distortion while it
// slides right by 2 pixels a frame, on the even lines; the odd lines show jumping grey noise.
// The palette fades from white to black with a grey ramp on 240..255 (218..224 stay as trangi
// left them). The scene returns when the music passes position 13.
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {

// The sine tables are indexed modulo 256, also for columns past 255 and slides past 255.
inline std::uint8_t idx(int n) { return static_cast<std::uint8_t>(n); }

}  // namespace

void Show::kurttu() {
    emspage(6);
    flip(emmpage, vs3);
    cls(vs);
    cls(vs2);
    cls(vs4);
    cls(vs5);
    d = 0;
    r = 0;
    kaa = 168;
    laita2(0, 0, static_cast<std::uint16_t>(kaa), 145, static_cast<std::uint16_t>(d + 35), 46, vs3, vs);
    cls(vs3);
    emspage(12);
    flip(emmpage, vs3);
    getpalette();
    for (i = 240; i <= 255; ++i) palr[i] = palg[i] = palb[i] = static_cast<std::uint8_t>(4 * (i - 240));
    setAllColours(63);

    for (;;) {
        escTest();
        tsang3(static_cast<std::uint16_t>(Random(20000) + 1), vs3, vs4);
        d = static_cast<std::int16_t>(d + 2);
        xx = static_cast<std::int16_t>(xx + trunc16(std::cos(0.02L * static_cast<std::int16_t>(sini[idx(d)] + d)) * r));
        if (r < 10 && d % 4 == 0) ++r;

        // Row y is read sini[2 pa] pixels to the side, column x sini[...] rows up or down, and
        // the pixel lands d columns to the right; colour 0 is transparent.
        for (y = 46; y <= 180; ++y) {
            yy = static_cast<std::int16_t>(320 * y);
            pa = static_cast<std::uint8_t>(y + xx);
            for (x = 0; x <= 319; ++x) {
                oo = static_cast<std::int16_t>(320 * sini[idx(x + d + cosi[idx(x)])]);
                va = vs[static_cast<std::uint16_t>(yy + x + sini[idx(2 * pa)] + oo)];
                if (x + d < 320 && va != 0) vs2[static_cast<std::uint16_t>(yy + x + d)] = va;
            }
        }

        fadetopalette(0, 255, 1);
        flip400b(vs2, SegA000, 0);
        flip400b(vs4, SegA000, 1);
        cls(vs2);
        musicRefresh();
        if (info->pos > 13) return;
    }
}

}  // namespace demo33
