#pragma once
// The window's picture: 320 x 400 colour indices looked up through the DAC into the 32-bit
// ARGB pixels of the streaming texture (alpha opaque).
#include <array>
#include <cstddef>
#include <cstdint>

namespace app {

void argbPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint32_t* out);

}  // namespace app
