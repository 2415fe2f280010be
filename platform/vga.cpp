#include "platform/vga.h"

#include <cstring>

#include "platform/dac.h"

namespace platform {

void Vga::setMode(std::uint8_t mode) {
    mode_ = mode;
    for (auto& p : planes_) p.fill(0);
    seq_.fill(0);
    gc_.fill(0);
    crtc_.fill(0);
    seq_[0] = 0x03;
    seq_[2] = 0x0F;
    if (mode == 0x13) {
        seq_[1] = 0x01;
        seq_[4] = 0x0E;   // chain-4, odd/even off, extended memory
        gc_[5] = 0x40;    // 256-colour shift mode
        gc_[6] = 0x05;    // graphics, A000h window of 64 KB
        crtc_[0x09] = 0x41;  // every row scanned twice: 400 lines show 200 rows
        crtc_[0x14] = 0x40;  // double-word addressing
        crtc_[0x17] = 0xA3;
    } else {
        seq_[2] = 0x03;
        seq_[4] = 0x02;
        gc_[5] = 0x10;
        gc_[6] = 0x0E;
        crtc_[0x09] = 0x4F;
        crtc_[0x14] = 0x1F;
        crtc_[0x17] = 0xA3;
    }
    dac_.loadDefault();
}

Vga::Display Vga::display() const {
    if (mode_ != 0x13) return Display::Text;
    const bool lineDoubled = (crtc_[0x09] & 0x1F) != 0;
    if (!chain4() && !lineDoubled) return Display::Graphics400;
    return Display::Graphics200;
}

void Vga::picture(std::uint8_t* out) const {
    switch (display()) {
        case Display::Text:
            std::memset(out, 0, kPixels);
            return;
        case Display::Graphics200:
            // Chained: pixel n of the 320 x 200 picture sits in plane n & 3 at address n.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const int n = y * kWidth + x;
                    const std::uint8_t v = planes_[n & 3][static_cast<std::uint16_t>(n)];
                    out[(2 * y) * kWidth + x] = v;
                    out[(2 * y + 1) * kWidth + x] = v;
                }
            return;
        case Display::Graphics400:
            // Unchained: line L, column x is plane x mod 4 at L * 80 + x div 4.
            for (int line = 0; line < kHeight; ++line) {
                std::uint8_t* row = out + line * kWidth;
                const int base = line * 80;
                for (int x = 0; x < kWidth; x += 4) {
                    const int a = base + x / 4;
                    row[x] = planes_[0][a];
                    row[x + 1] = planes_[1][a];
                    row[x + 2] = planes_[2][a];
                    row[x + 3] = planes_[3][a];
                }
            }
            return;
    }
}

}  // namespace platform
