// Scene paskaa: a breathing burst of short rays wanders over the upper half; the lower half
// shows it again upside down with a sine wobble on every row, like a reflection on water.
#include <cmath>
#include <cstring>

#include "demo33/realmath.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::paskaa() {
    g = 0;
    h = 0;
    cls(vs3);
    flip400b(vs3, SegA000, 0);
    flip400b(vs3, SegA000, 1);
    cls(vs4);
    for (int n = 0; n <= 63; ++n) {
        const auto grey = static_cast<std::uint8_t>(n);
        setcolor(grey, grey, grey, grey);
    }
    setColours(64, 255, 63);
    RandSeed = 20000;

    for (;;) {
        escTest();
        musicRefresh();
        ++h;
        xp = low16(Trunc(std::sin(0.07L * h) * 80.0L) + 150);
        yp = low16(Trunc(std::sin(0.05L * h) * 40.0L) + 70);

        // The burst uses the size computed in the previous frame.
        const std::int32_t lastRay = e + 156;
        for (std::int32_t n = 0; n <= lastRay; ++n) {
            k = static_cast<std::uint16_t>(n);
            const auto r1 = static_cast<std::int32_t>(Random(5));
            x = low16(xp + Trunc(std::sin(0.04L * k) * (e + 10)) + r1 - 2);
            const auto r2 = static_cast<std::int32_t>(Random(5));
            y = low16(yp + Trunc(std::cos(0.04L * k) * (e + 10)) + r2 - 2);
            livalo(static_cast<std::uint16_t>(xp), static_cast<std::uint16_t>(yp), static_cast<std::uint16_t>(x),
                   static_cast<std::uint16_t>(y));
        }

        // The lower half of the light buffer receives the picture of the previous frame
        // upside down; putsini then wobbles it into the picture.
        for (int row = 2; row <= 100; ++row) std::memcpy(vs3.data() + 320 * (201 - row), vs4.data() + 320 * row, 320);
        putsini();

        e = low16(Trunc(std::sin(0.07L * (h - 10)) * 60.0L) + 20);
        if (info->row > 47 && info->pos == 25) e = static_cast<std::int16_t>(e + 6 * info->row);
        if (e < 1) e = 1;

        std::memcpy(vs4.data(), vs3.data(), 32520);
        flip400b(vs4, SegA000, 0);
        smooth2(vs3);
        motblur(vs3, 1);
        kolorkilor(1, 255);
        if (info->pos >= 26) return;
    }
}

}  // namespace demo33
