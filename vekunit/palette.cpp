// Palette access and the one-step fades. Every fade reads the current colours from the DAC.
#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vekunit {

using platform::Dac;

// Reads and writes the 256-entry DAC palette through its index and data ports, and steps ranges of
// entries toward a target, black, white or a random drift. getpalette copies the whole DAC into
// palr, palg and palb, which fadetopalette then uses as its target. Every fade goes through
// eachEntry, which reads an entry's three components from the DAC, lets a step change them and
// writes them back with setcolor. Each call therefore moves the colours one step from whatever the
// DAC holds now.
void Vekunit::setcolor(std::uint8_t c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto& dac = machine.dac;
    dac.out(Dac::kWriteIndex, c);
    dac.out(Dac::kData, r);
    dac.out(Dac::kData, g);
    dac.out(Dac::kData, b);
}

void Vekunit::getpalette() {
    auto& dac = machine.dac;
    dac.out(Dac::kReadIndex, 0);
    for (int i = 0; i < 256; ++i) {
        palr[i] = dac.in(Dac::kData);
        palg[i] = dac.in(Dac::kData);
        palb[i] = dac.in(Dac::kData);
    }
}

namespace {
// Visits entries first..last in ascending order: reads the entry, lets `step` change the three
// components, writes them back. An empty range (first > last) visits nothing.
template <typename Step>
void eachEntry(Vekunit& v, std::uint8_t first, std::uint8_t last, Step step) {
    auto& dac = v.machine.dac;
    // An int counter, so that a range ending at 255 stops instead of wrapping a byte back to 0.
    for (int i = first; i <= last; ++i) {
        dac.out(Dac::kReadIndex, static_cast<std::uint8_t>(i));
        std::uint8_t c[3];
        c[0] = dac.in(Dac::kData);
        c[1] = dac.in(Dac::kData);
        c[2] = dac.in(Dac::kData);
        step(i, c);
        v.setcolor(static_cast<std::uint8_t>(i), c[0], c[1], c[2]);
    }
}
}  // namespace

void Vekunit::fadetopalette(std::uint8_t mista, std::uint8_t mihin, std::int8_t arvo) {
    eachEntry(*this, mista, mihin, [&](int i, std::uint8_t* c) {
        const std::uint8_t target[3] = {palr[i], palg[i], palb[i]};
        for (int k = 0; k < 3; ++k) {
            const int t = target[k];
            int v = c[k];
            // Example: v = 40, t = 38, arvo = 5 gives 35, which is clamped up to 38.
            if (v > t) {
                v -= arvo;
                if (v < t) v = t;
            } else if (v < t) {
                v += arvo;
                if (v > t) v = t;
            }
            c[k] = static_cast<std::uint8_t>(v);
        }
    });
}

void Vekunit::fadetoblack(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo) {
    eachEntry(*this, mista, mihin, [&](int, std::uint8_t* c) {
        // The subtraction is done in int, so c = 3 with arvo = 5 gives -2, and that becomes 0.
        for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(c[k] - arvo > 0 ? c[k] - arvo : 0);
    });
}

void Vekunit::fadetowhite(std::uint8_t mista, std::uint8_t mihin, std::uint8_t arvo) {
    eachEntry(*this, mista, mihin, [&](int, std::uint8_t* c) {
        for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(c[k] + arvo < 63 ? c[k] + arvo : 63);
    });
}

void Vekunit::kolorkilor(std::uint8_t alku, std::uint8_t loppu) {
    int delta[3];
    do {
        for (int& d : delta) d = static_cast<int>(Random(3)) - 1;
    } while (delta[0] == delta[1] && delta[1] == delta[2]);
    eachEntry(*this, alku, loppu, [&](int, std::uint8_t* c) {
        for (int k = 0; k < 3; ++k) {
            const int v = c[k] + delta[k];
            // A component stays put when its result would reach 0 or 63.
            if (v > 0 && v < 63) c[k] = static_cast<std::uint8_t>(v);
        }
    });
}

}  // namespace vekunit
