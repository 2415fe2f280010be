// Scene arkipaiva: glowing line trails redistributed through a drifting lookup map and
// darkened through picture 10 on the even lines; cut-outs of bank 9 on the odd lines.
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::arkipaiva() {
    cls(vs);
    cls(vs3);
    cls(vs2);
    cls(vs4);
    cls(vs5);
    flip400b(vs, SegA000, 1);
    emspage(10);
    flip(emmpage, vs2);  // the lookup map: rows at even offsets, columns at odd ones
    ve = 25;
    loadpaleescipak(10, vs4);
    cls(vs3);
    for (int n = 1; n <= 255; ++n) {
        palr[n] = static_cast<std::uint8_t>(palr[n] + 12 > 63 ? 63 : palr[n] + 12);
        palg[n] = static_cast<std::uint8_t>(palg[n] + 6 > 63 ? 63 : palg[n] + 6);
        palb[n] = static_cast<std::uint8_t>(palb[n] + 12 > 63 ? 63 : palb[n] + 12);
    }
    d = 10;
    for (int n = 224; n <= 239; ++n) {
        const auto grey = static_cast<std::uint8_t>(4 * (n - 224));
        palr[n] = palg[n] = palb[n] = grey;
    }
    // The ramp's next step would be 64, which a 6-bit colour cannot hold: a fade toward it
    // would never settle and the colour would flicker. The ramp ends in white instead.
    palr[240] = palg[240] = palb[240] = 63;
    setAllColours(0);
    emspage(9);
    tovri = 0;

    for (;;) {
        escTest();
        musicRefresh();
        fadetopalette(0, 255, 3);
        // The one cue: the second cut-out, on fresh noise, with colours 224..240 blacked out.
        if (info->row > 2 && info->pos == 20 && tovri < 1) {
            cls(vs5);
            setColours(224, 240, 0);
            tovri = 1;
        }
        xx = low16(d + 80 + Trunc(std::sin(0.02L * d) * std::cos(0.03L * dd) * 95.0L));
        h = low16(Trunc(std::sin(0.033L * d) * 65.0L));
        f = low16(Trunc(std::cos(0.03L * d) * 80.0L));
        for (int n = 0; n < 3; ++n)
            lineb(static_cast<std::uint16_t>(h + 200), static_cast<std::uint16_t>(f),
                  static_cast<std::uint16_t>(200 - h), static_cast<std::uint16_t>(199 - f), 1);
        for (int n = 0; n < 3; ++n)
            lineb(static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(h + 110),
                  static_cast<std::uint16_t>(319 - f), static_cast<std::uint16_t>(110 - h), 1);
        motblur(vs, 1);
        x = low16(Trunc(std::sin(0.01L * d) * y));
        if (info->pos < 20)
            y = low16(Trunc(std::cos(0.023L * d) * 5.0L));
        else if (y < 12)
            ++y;

        // Every even offset of the picture takes its row and column from the map; a row
        // scrolled past the bottom comes back from the top.
        const std::uint8_t* map = vs2.data();
        const std::uint8_t* trails = vs.data();
        std::uint8_t* glow = vs3.data();
        for (std::uint32_t n = 63998; n >= 2; n -= 2) {
            auto t = static_cast<std::uint16_t>((map[n] + xx) * 320 + map[n + 1]);
            if (t >= 64000) t = static_cast<std::uint16_t>(t - 64000);
            glow[n] = trails[t];
        }
        ++d;
        dd = static_cast<std::int16_t>(dd + 2);

        // The map drifts by word additions, so a carry or borrow runs into the next byte. The
        // map ends at 63,999: a carry out of its last byte is dropped, the margin keeps its bytes.
        const auto dy = static_cast<std::uint16_t>(y);
        driftWords(vs2.data(), 63999, static_cast<std::uint16_t>(x), dy);
        vs2[63999] = static_cast<std::uint8_t>(vs2[63999] + dy);

        smooth2(vs3);
        const std::uint8_t* shade = vs4.data();
        for (std::uint32_t p = 63999; p >= 1; --p)
            if (shade[p] <= 20) glow[p] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(glow[p] + shade[p]) / 4);
        flip400b(vs3, SegA000, 0);
        if (tovri == 0) mies3(1, 185, 70, 114, 46, 80, 20, emmpage, vs5);
        if (tovri == 1) mies3(1, 21, 118, 183, 46, 70, 54, emmpage, vs5);
        flip400b(vs5, SegA000, 1);
        if (info->pos >= 22) return;
    }
}

}  // namespace demo33
