#pragma once
// The VGA as far as the show uses it: BIOS mode sets, the sequencer, graphics-controller and
// CRT-controller registers that select the unchained 400-line mode, the four 64 KB planes
// behind the A000h window with the Map Mask, and the picture a display would show.
#include <array>
#include <cstdint>
#include <functional>

namespace platform {

class Dac;

class Vga {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 400;
    static constexpr int kPixels = kWidth * kHeight;

    explicit Vga(Dac& dac) : dac_(dac) {}

    // INT 10h, function 00h. Mode 03h is the 80 x 25 text screen, 13h the 320 x 200 x 256 mode.
    // Any mode set clears video memory and loads the BIOS default colours.
    void setMode(std::uint8_t mode);
    std::uint8_t biosMode() const { return mode_; }
    // Told of every mode set (the machine uses it to start a new console line on text mode).
    std::function<void(std::uint8_t mode)> onModeSet;

    // Indexed register files (index port 3C4h/3CEh/3D4h, data port + 1).
    std::uint8_t seqRead(std::uint8_t index) const { return seq_[index & 7]; }
    void seqWrite(std::uint8_t index, std::uint8_t v) { seq_[index & 7] = v; }
    std::uint8_t gcRead(std::uint8_t index) const { return gc_[index & 15]; }
    void gcWrite(std::uint8_t index, std::uint8_t v) { gc_[index & 15] = v; }
    std::uint8_t crtcRead(std::uint8_t index) const { return crtc_[index & 31]; }
    void crtcWrite(std::uint8_t index, std::uint8_t v) { crtc_[index & 31] = v; }
    std::uint8_t mapMask() const { return seq_[2]; }

    // A CPU byte write to A000:off. With chain-4 on, the low two address bits pick the plane;
    // with it off, every plane enabled in the Map Mask receives the byte at off.
    void write(std::uint16_t off, std::uint8_t v) {
        if (chain4()) {
            if (seq_[2] & (1 << (off & 3))) planes_[off & 3][off] = v;
        } else {
            const std::uint8_t mask = seq_[2];
            for (int p = 0; p < 4; ++p)
                if (mask & (1 << p)) planes_[p][off] = v;
        }
    }
    std::uint8_t plane(int p, std::uint16_t off) const { return planes_[p & 3][off]; }
    // Direct access to one plane for a fast writer that has already selected it in the Map Mask.
    std::uint8_t* planeData(int p) { return planes_[p & 3].data(); }

    // Text: the 80 x 25 screen. Graphics200: 256 colours with every row scanned twice (mode 13h
    // as the BIOS sets it). Graphics400: 256 colours, one scan line per row (after gfx400).
    enum class Display { Text, Graphics200, Graphics400 };
    Display display() const;
    bool chained() const { return chain4(); }

    // The displayed picture as 320 x 400 colour indices, line 0 first, read from the planes the
    // way the CRT controller scans them: chained (pixel n in plane n mod 4 at address n) or
    // unchained (line L, column x in plane x mod 4 at L * 80 + x div 4), each row repeated as
    // the Maximum Scan Line register says. The text screen shows as colour 0 everywhere (the
    // console carries the text).
    void picture(std::uint8_t* out) const;

    // Everything but the DAC, as a value.
    struct State {
        std::uint8_t mode = 0x03;
        std::array<std::uint8_t, 8> seq{};
        std::array<std::uint8_t, 16> gc{};
        std::array<std::uint8_t, 32> crtc{};
        std::array<std::array<std::uint8_t, 65536>, 4> planes{};
    };
    void saveState(State& s) const {
        s.mode = mode_;
        s.seq = seq_;
        s.gc = gc_;
        s.crtc = crtc_;
        s.planes = planes_;
    }
    void setState(const State& s) {
        mode_ = s.mode;
        seq_ = s.seq;
        gc_ = s.gc;
        crtc_ = s.crtc;
        planes_ = s.planes;
    }

private:
    bool chain4() const { return (seq_[4] & 0x08) != 0; }
    int scanLinesPerRow() const { return (crtc_[0x09] & 0x1F) + 1; }

    Dac& dac_;
    std::uint8_t mode_ = 0x03;
    std::array<std::uint8_t, 8> seq_{0x03, 0x00, 0x03, 0x00, 0x02};
    std::array<std::uint8_t, 16> gc_{};
    std::array<std::uint8_t, 32> crtc_{};
    std::array<std::array<std::uint8_t, 65536>, 4> planes_{};
};

}  // namespace platform
