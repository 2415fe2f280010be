// Scene sorkki: a sun of sweeping rays over a soft light field of four points, with the
// cut-outs of picture 13 on the odd lines and a white flash on every sixteenth row.
#include <cmath>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::sorkki() {
    for (bg = 0; bg <= 3; ++bg) {
        pax[bg] = static_cast<std::uint16_t>(Random(240) + 40);
        pay[bg] = static_cast<std::uint16_t>(Random(140) + 30);
    }
    h = 0;
    RandSeed = 20000;
    cls(vs);
    cls(vs2);
    cls(vs3);
    cls(vs4);
    flip400b(vs2, SegA000, 0);
    flip400b(vs2, SegA000, 1);
    clear(vs3, 190);
    setColours(1, 255, 63);
    cls(vs);
    loadscipak(12, vs2, 1);
    cls(vs2);
    for (int n = 240; n <= 255; ++n) {
        const auto grey = static_cast<std::uint8_t>(4 * (n - 240));
        setcolor(static_cast<std::uint8_t>(n), grey, grey, grey);
    }
    getpalette();
    // The fade target is the palette darkened by 15. Reading starts at colour 0 while storing
    // starts at entry 1, so entry n gets colour n - 1; entry 0 keeps colour 0.
    auto& dac = machine.dac;
    dac.out(platform::Dac::kReadIndex, 0);
    auto darker = [&dac] {
        const int c = dac.in(platform::Dac::kData)-15;
        return static_cast<std::uint8_t>(c < 0 ? 0 : c);
    };
    for (int n = 1; n <= 255; ++n) {
        palr[n] = darker();
        palg[n] = darker();
        palb[n] = darker();
    }
    loadscipak(13, vs4, 0);
    cls(vs5);
    tovri = 0;

    for (;;) {
        escTest();
        for (bg = 0; bg <= 2; ++bg)
            pax[bg] = static_cast<std::uint16_t>(Trunc(std::sin((10 * bg + rr) * 0.09L) * 175.0L) + 160);
        for (bg = 0; bg <= 2; ++bg)
            pay[bg] = static_cast<std::uint16_t>(Trunc(std::cos((14 * bg + rr) * 0.08L) * 120.0L) + 100);
        joule();
        smooth2(vs);
        aurinko();
        musicRefresh();
        if (info->pos >= 28) return;
        if (esci()) return;
    }
}

void Show::joule() {
    for (x = 0; x <= 318; x = static_cast<std::int16_t>(x + 3)) {
        for (y = 0; y <= 198; y = static_cast<std::int16_t>(y + 2)) {
            ig = 7;
            for (bg = 0; bg <= 3; ++bg) {
                // Only the low word of the product is kept, so the field shows bands where it
                // wraps; -32,768 negated stays 32,768 as an unsigned word.
                const auto product = static_cast<std::int16_t>((x - pax[bg]) * (y - pay[bg]));
                const auto p = static_cast<std::uint16_t>(product < 0 ? -product : product);
                ig = static_cast<std::int16_t>(ig + (p >> 9) + (p >> 8));
            }
            if (ig > 189) ig = 189;
            el = static_cast<std::uint16_t>(320 * y + x);
            vs[el] = static_cast<std::uint8_t>(ig);
        }
    }
    ++rr;
}

void Show::aurinko() {
    for (;;) {
        const auto r1 = static_cast<std::int32_t>(Random(50));
        x = low16(Trunc(std::sin(0.06L * h) * 155.0L) + 160 + r1 - 25);
        const auto r2 = static_cast<std::int32_t>(Random(50));
        y = low16(Trunc(std::cos(0.06L * h) * 125.0L) + 100 + r2 - 25);
        lina(160, 100, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
        // h wraps from 32,767 to -32,768; the frame in which it does runs on to -32,700.
        h = static_cast<std::int16_t>(h + 2);
        if (h % 100 != 0) continue;

        smooth2(vs3);
        flip(vs, vs2);
        fflip(vs3, vs2);
        smooth2(vs2);
        if (tovri == 1) laita2(5, 109, 98, 38, 40, 20, vs4, vs5);
        if (tovri == 2) laita2(7, 20, 286, 60, 6, 70, vs4, vs5);
        flip400b(vs2, SegA000, 0);
        flip400b(vs5, SegA000, 1);
        pois = true;
        if (info->row % 16 == 0) setAllColours(63);
        fadetopalette(0, 255, 5);
        // Stage cues, in order: each brings on the next cut-out.
        if (info->pos == 27 && tovri < 1) {
            ++tovri;
        }
        if (info->row > 31 && info->pos == 27 && tovri < 2) {
            ++tovri;
        }
        if (pois) {
            pois = false;
            return;
        }
    }
}

}  // namespace demo33
