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
    void gfx400();
    void flip400b(Seg mistas, VideoSeg mihins, std::uint16_t xh);
    void flip(Seg source, Seg destination);
    void txt();
    void cls(Seg lvseg);
    void clear(Seg lvseg, std::uint8_t c);
    void setm(std::uint8_t mode);
    std::uint8_t planehh = 0;
    std::uint8_t ylohh = 0;

    // --- Palette and fades
    std::array<std::uint8_t, 256> palr{};
    std::array<std::uint8_t, 256> palg{};
    std::array<std::uint8_t, 256> palb{};
    void setcolor(std::uint8_t c, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void getpalette();
    void fadetopalette(std::uint8_t mista, std::uint8_t mihin, std::int8_t arvo);
    void fadetoblack(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo);
    void fadetowhite(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo);
    void kolorkilor(std::uint8_t alku, std::uint8_t loppu);

    // --- Blitters and filters
    void laita2(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                std::uint16_t yn, Seg mista, Seg mihin);
    void sprite(std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk, std::uint16_t xn,
                std::uint16_t yn, Seg mista, Seg mihin);
    void mies3(std::uint8_t tausta, std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk,
               std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin);
    void mies4(std::uint8_t taustad, std::uint16_t xd, std::uint16_t yd, std::uint16_t xkd, std::uint16_t ykd,
               std::uint16_t xnd, std::uint16_t ynd, Seg mistad, Seg mihind);
    void smooth2(Seg segi);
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
    void emspage(std::uint8_t pnum);
};

}  // namespace vekunit
