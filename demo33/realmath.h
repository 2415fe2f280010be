#pragma once
// Real-to-integer conversion as the show does it: Trunc cuts toward zero to a 32-bit integer,
// and a 16-bit variable that receives the result keeps its low 16 bits.
#include <cmath>
#include <cstdint>

namespace demo33 {

inline std::int32_t Trunc(long double v) { return static_cast<std::int32_t>(std::trunc(v)); }
inline std::int16_t low16(std::int32_t v) { return static_cast<std::int16_t>(v); }
inline std::int16_t trunc16(long double v) { return low16(Trunc(v)); }

}  // namespace demo33
