#pragma once
// The picture in the hosts' pixel formats: 320 x 400 colour indices looked up through the DAC
// (converted to 8 bits per channel once per colour, not per pixel), alpha opaque.
#include <array>
#include <cstddef>
#include <cstdint>

namespace app {

// 32-bit ARGB pixels, as the window's streaming texture takes them.
void argbPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint32_t* out);

// The bytes R, G, B, A for each pixel, as a web page's canvas takes them (4 * count bytes).
void rgbaPicture(const std::uint8_t* indices, std::size_t count, const std::array<std::uint8_t, 768>& dac,
                 std::uint8_t* out);

}  // namespace app
