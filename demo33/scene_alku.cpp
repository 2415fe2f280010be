// Scene alku: a wheeling spiral of glowing blobs on the even lines, three blocks of text that
// sparkle into being on the odd lines. It starts the music, fades out over 36 new rows, and
// prepares the point cloud, pictures and palette of vertoki before the white hand-over.
#include <cmath>

#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;
}

void Show::alku() {
    // Set-up: the blob picture, the text picture, picture 2's palette, and the scatter mask.
    loadscipak(0, vs, 0);
    loadscipak(1, vs3, 0);
    loadscipak(2, vs4, 1);
    cls(vs4);
    emspage(1);
    for (std::uint32_t n = 0; n < 64000; ++n)
        emmpage[static_cast<std::uint16_t>(n)] = static_cast<std::uint8_t>(Random(3));
    machine.midas.midasPlayModule(module, 0);
    pauk = 0;
    rumpa = 0;
    da = 200;

    do {
        // The spiral arm: 38 blobs, 0.92 radians apart, at distance i * da from the centre.
        for (i = 1; i <= 38; ++i) {
            const long double ang = (40 * i + d) * 0.023L;
            x = static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::sin(ang) * i * da)) + 145);
            y = static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::cos(ang) * i * da)) + 85);
            mies5b(x, y);
        }
        ++ii;
        escTest();
        if (ii > 4) ii = 0;
        musicRefresh();

        if (info->pos == 1) rumpa = 1;
        if (info->pos == 2) rumpa = 2;
        if (info->pos == 3) rumpa = 3;
        ++oe;
        if (oe == 30) oe = 0;
        if (rumpa == 0) puttext(3000, static_cast<std::uint16_t>(Random(2000)));
        if (rumpa == 1) puttext(23000, static_cast<std::uint16_t>(Random(2000)));
        if (rumpa == 2) puttext(43000, static_cast<std::uint16_t>(Random(2000)));

        // The fading phases take one step toward black per new row; otherwise the colours
        // drift and the spiral contracts (and then breathes between 5 and 6).
        if (info->pos > 3 || (info->pos == 2 && info->row > 45)) {
            if (info->row != pauk) {
                pauk = static_cast<std::int16_t>(info->row);
                fadetoblack(0, 255, 1);
                ++cor;
            }
        } else {
            kolorkilor(0, 254);
            if (da > 5)
                --da;
            else
                ++da;
        }
        if (info->pos > 3 && info->row % 3 == 0) ++da;

        smooth2(vs4);
        motblur(vs4, 2);
        flip400b(vs4, SegA000, 1);
        ++ee;
        d = static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::sin(ee * 0.08L) * 120.0L)));
        smooth2(vs2);
        motblur(vs2, 3);
        flip400b(vs2, SegA000, 0);
    } while (cor != 36);

    // Hand-over: a black screen, the pictures, palette and point cloud of vertoki.
    pnum = 1000;
    re = 0.074L;
    cls(vs2);
    flip400b(vs2, SegA000, 0);
    flip400b(vs2, SegA000, 1);
    emspage(3);
    flip(emmpage, vs3);
    loadscipak(3, vs, 1);
    loadsci3pak(4, vs2, 120);
    cls(vs2);
    cls(vs4);
    for (std::uint32_t n = 0; n <= 4000; ++n) {
        k = static_cast<std::uint16_t>(n);
        vs[k] = static_cast<std::uint8_t>(vs[k] + 41);
    }
    scale = 760;
    cls(vs2);
    setColours(63, 100, 63);
    getpalette();
    for (i = 0; i <= 255; ++i) sincos[i] = static_cast<std::int16_t>(std::lround(std::sin(i * kPi / 128) * 128));
    xangle = 125;
    for (i = 1; i <= pnum; ++i) {
        piste[i][0] = static_cast<std::int16_t>(
            static_cast<std::int32_t>(std::trunc(std::sin((i1 + i) * 0.03L) * (i / 60 + 80))));
        piste[i][1] =
            static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::cos((i2 + i) * 0.4L) * (i / 50 + 80))));
        piste[i][2] =
            static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(std::sin((i3 + i) * 0.3L) * (i / 40 + 70))));
    }
    tovri = 1;
    emspage(2);

    // Esc is not looked at here: the next scene tests it in its first frame.
    do {
        musicRefresh();
    } while (info->pos < 5);
    setAllColours(63);
}

}  // namespace demo33
