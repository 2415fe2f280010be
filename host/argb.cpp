/*
 * Turns colour indices into pixels for the hosts. dacColours converts the 768-byte DAC (three
 * bytes per colour, so colour 5 sits at bytes 15 to 17) into 256 triples through dacTo8. Each
 * picture function then builds a 256-entry table of finished pixels from them, so the per-pixel
 * loop is a single lookup.
 */
#include "host/argb.h"

#include <cstring>

#include "host/scaler.h"

namespace app {

namespace {

// The 256 colours of the DAC as 8-bit red, green and blue.
std::array<std::array<std::uint8_t, 3>, 256> dacColours(const std::array<std::uint8_t, 768>& dac) {
    std::array<std::array<std::uint8_t, 3>, 256> colours{};
    for (std::size_t c = 0; c < 256; ++c)
        for (std::size_t k = 0; k < 3; ++k) colours[c][k] = dacTo8(dac[3 * c + k]);
    return colours;
}

}  // namespace

void argbPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint32_t* out) {
    const auto rgb = dacColours(dac);
    std::uint32_t colours[256];
    for (std::size_t c = 0; c < 256; ++c)
        colours[c] = 0xFF000000u | (std::uint32_t{rgb[c][0]} << 16) | (std::uint32_t{rgb[c][1]} << 8) | rgb[c][2];
    // An index is one byte, so every lookup lands inside the 256 entries; out must hold count
    // pixels.
    for (std::size_t n = 0; n < count; ++n) out[n] = colours[indices[n]];
}

void rgbaPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint8_t* out) {
    const auto rgb = dacColours(dac);
    std::uint8_t colours[256][4];
    for (std::size_t c = 0; c < 256; ++c) {
        colours[c][0] = rgb[c][0];
        colours[c][1] = rgb[c][1];
        colours[c][2] = rgb[c][2];
        colours[c][3] = 255;
    }
    for (std::size_t n = 0; n < count; ++n) std::memcpy(out + 4 * n, colours[indices[n]], 4);
}

}  // namespace app
