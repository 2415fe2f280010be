/*
 * Turns colour indices into opaque 32-bit ARGB pixels: each of the 256 DAC triples goes through
 * dacTo8 once into a table, then every index is looked up there.
 */
#include "app/argb.h"

#include "app/scaler.h"

namespace app {

void argbPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint32_t* out) {
    std::uint32_t colours[256];
    for (int c = 0; c < 256; ++c)
        colours[c] = 0xFF000000u | (std::uint32_t{dacTo8(dac[3 * c])} << 16) |
                     (std::uint32_t{dacTo8(dac[3 * c + 1])} << 8) | dacTo8(dac[3 * c + 2]);
    for (std::size_t n = 0; n < count; ++n) out[n] = colours[indices[n]];
}

}  // namespace app
