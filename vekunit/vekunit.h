#pragma once
// The video and input layer: the 320 x 400 mode and page presentation, the palette and its
// one-step fades, rectangle copies and pixel filters, the keyboard handler, and the bank
// window of expanded memory. Everything reaches the hardware through platform::Machine.
#include <array>
#include <cstdint>
#include <string_view>

#include "iems/iems.h"
#include "platform/keyport.h"
#include "platform/segment.h"

namespace vekunit {

using platform::Seg;

// Video memory at A000h, the destination of flip400b.
struct VideoSeg {};
inline constexpr VideoSeg SegA000{};

class Vekunit : public iems::Iems {
public:
    explicit Vekunit(platform::Machine& m) : iems::Iems(m) {}
    // The machine may outlive the unit: its interrupt 9 vector must not be left pointing here.
    ~Vekunit() { resetkeyint(); }
    Vekunit(const Vekunit&) = delete;
    Vekunit& operator=(const Vekunit&) = delete;

    // --- Screen modes and page presentation
    // A buffer is 64 KB; its picture is bytes 0..63,999, 320 columns by 200 rows, offset
    // 320 y + x. The margin 64,000..65,535 is kept by everything here unless said otherwise.
    void gfx400();
    // `mistas`: the buffer shown; `mihins`: always the screen; `xh`: 0 for the even display
    // lines, 1 for the odd ones. Rows 2..197 go onto display lines 2 + xh, 4 + xh, ..., 392 + xh;
    // rows 0, 1, 198 and 199 are never shown. The Map Mask is left at plane 3.
    void flip400b(Seg mistas, VideoSeg mihins, std::uint16_t xh);
    // Copies the picture bytes of `source` over those of `destination` (margin untouched).
    void flip(Seg source, Seg destination);
    void txt();
    // Fill the picture bytes of `lvseg` with 0, or with colour `c` (margin untouched).
    void cls(Seg lvseg);
    void clear(Seg lvseg, std::uint8_t c);
    void setm(std::uint8_t mode);  // the BIOS mode number: 03h text, 13h graphics
    std::uint8_t planehh = 0;
    std::uint8_t ylohh = 0;

    // --- Palette and fades
    // Components are 0..63 (the DAC keeps the low 6 bits of what it is given). A range
    // `mista`..`mihin` (or `alku`..`loppu`) is inclusive and visited upward; when the first is
    // above the last nothing happens. Each fade takes one step per call, starting from the
    // colours in the DAC, not from a copy.
    std::array<std::uint8_t, 256> palr{};  // the target palette of fadetopalette
    std::array<std::uint8_t, 256> palg{};
    std::array<std::uint8_t, 256> palb{};
    void setcolor(std::uint8_t c, std::uint8_t r, std::uint8_t g, std::uint8_t b);  // entry c := (r, g, b)
    void getpalette();                                                              // the target := the whole DAC
    // Each component moves `arvo` (1..63) toward its target and stops there.
    void fadetopalette(std::uint8_t mista, std::uint8_t mihin, std::int8_t arvo);
    // Each component drops by `arvo`, not below 0.
    void fadetoblack(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo);
    // Each component rises by `arvo`, not above 63.
    void fadetowhite(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo);
    // One random delta of -1, 0 or +1 per component (red, green, blue; never all three the same)
    // for the whole range; a component takes it only when the result stays within 1..62.
    void kolorkilor(std::uint8_t alku, std::uint8_t loppu);

    // --- Blitters and filters
    // The rectangle copies take: `x`, `y` the source corner; `xk`, `yk` the width and height in
    // pixels (at least 1); `xn`, `yn` the destination corner; `mista` the source, `mihin` the
    // destination. Offsets are 16-bit and wrap at 64 KB; nothing is clipped, so the callers
    // keep their rectangles inside the pictures.
    // Opaque copy two bytes at a time: `xk` even.
    void laita2(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                std::uint16_t yn, Seg mista, Seg mihin);
    // Opaque copy four bytes at a time: `xk` a multiple of 4. The show does not use it.
    void sprite(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                std::uint16_t yn, Seg mista, Seg mihin);
    // Copy that skips the source pixels of colour `tausta` (the show passes 1), leaving the
    // destination under them as it was.
    void mies3(std::uint8_t tausta, std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk,
               std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin);
    // mies3 under other names, as the show has both.
    void mies4(std::uint8_t taustad, std::uint16_t xd, std::uint16_t yd, std::uint16_t xkd, std::uint16_t ykd,
               std::uint16_t xnd, std::uint16_t ynd, Seg mistad, Seg mihind);
    // In place over `segi`, offset 63,679 down to 321: each byte becomes the mean (rounded down)
    // of its left, right, upper and lower neighbours, the right and lower ones already new.
    // Offsets run on through the row ends. Row 0, offset 320 and row 199 are only read.
    void smooth2(Seg segi);
    // Every picture byte of `segi` drops by `pale`, not below 0 (margin untouched).
    void motblur(Seg segi, std::uint8_t pale);

    // --- Keyboard handler
    std::array<std::uint8_t, 128> key{};  // 80h while the key with that scan code is down
    bool keyintInstalled = false;         // doskeyint is not nil
    platform::KeyPort::Vector doskeyint;  // the interrupt 9 vector before setkeyint
    void setkeyint();
    void resetkeyint();
    void keyinthandler();
    bool esci();
    static char* toASCIIZ(char* dest, std::string_view str);

    // --- Expanded-memory bank window
    Seg emmpage;
    std::uint16_t emm_handle = 0;
    std::uint16_t unallocated_pages = 0;
    std::uint16_t total_pages = 0;
    iems::Multiple_Page_Array multipage{};
    void setems();
    // Maps bank `pnum` (1..15 in the show; four 16 KB pages each) into the window `emmpage`.
    void emspage(std::uint8_t pnum);
};

}  // namespace vekunit
