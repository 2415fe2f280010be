/*
 * Applies the register values of a BIOS mode set and rebuilds the displayed picture from the four
 * planes. setMode clears the planes and registers and writes what mode 13h or the text mode
 * leaves, so chain4 and scanLinesPerRow, which display and picture read, follow from those
 * registers. It then reloads the default DAC and calls onModeSet.
 */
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
        seq_[4] = 0x0E;      // chain-4, odd/even off, extended memory
        gc_[5] = 0x40;       // 256-colour shift mode
        gc_[6] = 0x05;       // graphics, A000h window of 64 KB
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
    if (onModeSet) onModeSet(mode);
}

Vga::Display Vga::display() const {
    if (mode_ != 0x13) return Display::Text;
    // Maximum Scan Line's low five bits plus one give the scan lines per row: 0x41 gives 2
    // (Graphics200), and clearing those bits gives 1 (Graphics400).
    return scanLinesPerRow() == 1 ? Display::Graphics400 : Display::Graphics200;
}

void Vga::picture(std::uint8_t* out) const {
    if (display() == Display::Text) {
        // Text mode gives an all-zero picture.
        std::memset(out, 0, kPixels);
        return;
    }
    const int repeat = scanLinesPerRow();
    const bool chained = chain4();
    for (int line = 0; line < kHeight; ++line) {
        std::uint8_t* dst = out + line * kWidth;
        const int row = line / repeat;
        if (chained) {
            for (int x = 0; x < kWidth; ++x) {
                // The uint16_t cast wraps the address: with one scan line per row, row 399 at x 0
                // gives 127,680, which lands at 62,144.
                const auto a = static_cast<std::uint16_t>(row * kWidth + x);
                dst[x] = planes_[a & 3][a];
            }
        } else {
            // Each unchained row takes 80 bytes in every plane, and pixel 4i + p comes from plane
            // p at offset i.
            const auto base = static_cast<std::uint16_t>(row * 80);
            const std::uint8_t* p0 = planes_[0].data() + base;
            const std::uint8_t* p1 = planes_[1].data() + base;
            const std::uint8_t* p2 = planes_[2].data() + base;
            const std::uint8_t* p3 = planes_[3].data() + base;
            for (int i = 0; i < 80; ++i) {
                dst[4 * i] = p0[i];
                dst[4 * i + 1] = p1[i];
                dst[4 * i + 2] = p2[i];
                dst[4 * i + 3] = p3[i];
            }
        }
    }
}

}  // namespace platform
