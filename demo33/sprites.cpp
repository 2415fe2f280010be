// The blob sprite and the picture shifts.
#include <cstring>

#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

void Show::sprite2(std::int16_t tausta, std::uint16_t x0, std::uint16_t y0, std::uint16_t xk, std::uint16_t yk,
                   std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin) {
    auto s = static_cast<std::uint16_t>(320 * y0 + x0);
    auto t = static_cast<std::uint16_t>(320 * yn + xn);
    for (std::uint16_t row = 0; row < yk; ++row) {
        for (std::uint16_t col = 0; col < xk; ++col) {
            // The pixel and its right-hand neighbour are tested as one word, and the sum is
            // taken with the destination at the source offset: that is how the blob was drawn.
            const std::uint16_t W = mista.word(s);
            if (W != static_cast<std::uint16_t>(tausta)) {
                auto sum = static_cast<std::uint16_t>(W + mihin.word(s));
                if (sum > 65) sum = 65;
                mihin[t] = static_cast<std::uint8_t>(sum);
            }
            s = static_cast<std::uint16_t>(s + 1);
            t = static_cast<std::uint16_t>(t + 1);
        }
        s = static_cast<std::uint16_t>(s + 320 - xk);
        t = static_cast<std::uint16_t>(t + 320 - xk);
    }
}

void Show::tsang(std::uint16_t kohta_) { tsang3(kohta_, emmpage, vs5); }

void Show::tsang2(std::int16_t kohta_) {
    const auto shift = static_cast<std::uint16_t>(kohta_);
    if (shift > 1536) return;
    // A plain shift: the last `shift` bytes come from the source's margin.
    for (std::uint32_t n = shift; n <= shift + 63999u; ++n) {
        k = static_cast<std::uint16_t>(n);
        vs5[static_cast<std::uint16_t>(k - shift)] = vs4[k];
    }
}

void Show::tsang3(std::uint16_t kohta_, Seg mista, Seg mihin) {
    if (kohta_ <= 63999 && mista.data() != mihin.data()) {
        // Two separate buffers: the two runs below as two copies, in the same order.
        std::memcpy(mihin.data(), mista.data() + kohta_, 64000u - kohta_);
        std::memcpy(mihin.data() + (63999 - kohta_), mista.data(), kohta_ + 1u);
        k = kohta_;  // as the second run leaves it
        return;
    }
    for (std::uint32_t n = kohta_; n <= 63999; ++n) {
        k = static_cast<std::uint16_t>(n);
        mihin[static_cast<std::uint16_t>(k - kohta_)] = mista[k];
    }
    // The wrapped part starts one byte early and runs kohta + 1 bytes: the byte at
    // 63,999 - kohta is written twice and ends up with source byte 0.
    for (std::uint32_t n = 0; n <= kohta_; ++n) {
        k = static_cast<std::uint16_t>(n);
        mihin[static_cast<std::uint16_t>(63999 - kohta_ + k)] = mista[k];
    }
}

void Show::driftWords(std::uint8_t* map, std::uint32_t words, std::uint16_t even, std::uint16_t odd) {
    // Byte by byte: each byte takes the high byte of the previous addition with its carry (a
    // carry out of that is lost with the word's), then the low byte of its own addition.
    unsigned pending = 0;
    for (std::uint32_t n = 0; n < words; ++n) {
        const std::uint16_t add = n % 2 == 0 ? even : odd;
        const unsigned sum = ((map[n] + pending) & 0xFF) + (add & 0xFF);
        map[n] = static_cast<std::uint8_t>(sum);
        pending = (add >> 8) + (sum >> 8);
    }
    map[words] = static_cast<std::uint8_t>(map[words] + pending);
}

}  // namespace demo33
