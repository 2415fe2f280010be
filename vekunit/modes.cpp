// Screen modes and page presentation.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vekunit {

namespace {

// One row of 320 pixels into the four planes: plane p receives pixels p, p + 4, ..., 80 bytes.
void splitPlanes(const std::uint8_t* s, std::uint8_t* d0, std::uint8_t* d1, std::uint8_t* d2, std::uint8_t* d3) {
#if defined(__SSE2__)
    // 64 pixels at a time: the even and odd bytes of each 16-bit lane are separated twice,
    // which leaves each plane's 16 bytes in order.
    const __m128i low = _mm_set1_epi16(0x00FF);
    auto evens = [&](__m128i a, __m128i b) { return _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)); };
    auto odds = [](__m128i a, __m128i b) { return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)); };
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (int i = 0; i < 80; i += 16) {
        const std::uint8_t* q = s + 4 * i;
        const __m128i a = load(q), b = load(q + 16), c = load(q + 32), d = load(q + 48);
        const __m128i planes02a = evens(a, b), planes02b = evens(c, d);
        const __m128i planes13a = odds(a, b), planes13b = odds(c, d);
        store(d0 + i, evens(planes02a, planes02b));
        store(d2 + i, odds(planes02a, planes02b));
        store(d1 + i, evens(planes13a, planes13b));
        store(d3 + i, odds(planes13a, planes13b));
    }
#else
    for (int i = 0; i < 80; ++i) {
        d0[i] = s[4 * i];
        d1[i] = s[4 * i + 1];
        d2[i] = s[4 * i + 2];
        d3[i] = s[4 * i + 3];
    }
#endif
}

}  // namespace

void Vekunit::gfx400() {
    auto& vga = machine.vga;
    vga.setMode(0x13);
    vga.seqWrite(0x04, static_cast<std::uint8_t>((vga.seqRead(0x04) & 0xF7) | 0x04));  // chain-4 off
    vga.gcWrite(0x05, static_cast<std::uint8_t>(vga.gcRead(0x05) & 0xEF));             // host odd/even off
    vga.gcWrite(0x06, static_cast<std::uint8_t>(vga.gcRead(0x06) & 0xFD));             // chain odd/even off
    vga.seqWrite(0x02, 0x0F);                                                          // all four planes
    for (std::uint32_t off = 0; off < 65536; ++off) vga.write(static_cast<std::uint16_t>(off), 0);
    vga.crtcWrite(0x09, static_cast<std::uint8_t>(vga.crtcRead(0x09) & 0xE0));  // one scan line per row
    vga.crtcWrite(0x14, static_cast<std::uint8_t>(vga.crtcRead(0x14) & 0xBF));  // double-word addressing off
    vga.crtcWrite(0x17, static_cast<std::uint8_t>(vga.crtcRead(0x17) | 0x40));  // byte addressing
}

void Vekunit::flip400b(Seg mistas, VideoSeg, std::uint16_t xh) {
    auto& vga = machine.vga;
    const std::uint8_t* src = mistas.data();
    const auto first = static_cast<std::uint16_t>(xh * 80 + 160);  // display line 2 + xh
    // The last byte written is first + 195 * 160 + 79; within the plane, no offset wraps.
    if (!vga.chained() && first <= 65536 - (195 * 160 + 80)) {
        // Each plane p receives source columns p, p + 4, ... of rows 2..197, one 80-byte run per
        // display line, every other line. Done in one pass over the source: the four planes are
        // written side by side, with the Map Mask ending at plane 3 as after four plane passes.
        std::uint8_t* d0 = vga.planeData(0) + first;
        std::uint8_t* d1 = vga.planeData(1) + first;
        std::uint8_t* d2 = vga.planeData(2) + first;
        std::uint8_t* d3 = vga.planeData(3) + first;
        const std::uint8_t* s = src + 640;
        for (int r = 0; r < 196; ++r) {
            splitPlanes(s, d0, d1, d2, d3);
            s += 320;
            d0 += 160, d1 += 160, d2 += 160, d3 += 160;
        }
        vga.seqWrite(0x02, 0x08);
        planehh = 3;
        ylohh = 0;
        return;
    }
    // Any other state of the card: plane by plane through the write path, offsets wrapping at
    // 64 KB, as the four Map Mask passes do it.
    for (planehh = 0; planehh < 4; ++planehh) {
        vga.seqWrite(0x02, static_cast<std::uint8_t>(1 << planehh));
        auto s = static_cast<std::uint16_t>(640 + planehh);
        std::uint16_t d = first;
        for (ylohh = 196; ylohh >= 1; --ylohh) {
            for (int i = 0; i < 80; ++i) {
                vga.write(d, src[s]);
                d = static_cast<std::uint16_t>(d + 1);
                s = static_cast<std::uint16_t>(s + 4);
            }
            d = static_cast<std::uint16_t>(d + 80);
        }
    }
    planehh = 3;  // the Map Mask stays at plane 3
}

// The buffers are distinct in every use; memmove keeps a copy onto itself harmless anyway.
void Vekunit::flip(Seg source, Seg destination) { std::memmove(destination.data(), source.data(), 64000); }

void Vekunit::txt() { setm(0x03); }

void Vekunit::cls(Seg lvseg) { std::memset(lvseg.data(), 0, 64000); }

void Vekunit::clear(Seg lvseg, std::uint8_t c) { std::memset(lvseg.data(), c, 64000); }

void Vekunit::setm(std::uint8_t mode) { machine.vga.setMode(mode); }

}  // namespace vekunit
