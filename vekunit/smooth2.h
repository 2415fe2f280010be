#pragma once
// The implementations behind Vekunit::smooth2, for tests and benchmarks: the plain pass and two
// vector passes that give the same bytes, one on x86-64 processors with AVX2, the other with
// 128-bit vectors (x86-64 processors with SSE4.1, and WebAssembly SIMD in the web build).
#include <cstdint>

namespace vekunit {

// The pass over buffer `b` (64 KB), offset by offset from 63,679 down to 321.
void smooth2Plain(std::uint8_t* b);

// Whether this processor runs smooth2Wide; smooth2Wide must not be called otherwise.
bool smooth2WideAvailable();
void smooth2Wide(std::uint8_t* b);

// Whether smooth2Wide128 runs here (always in the web build); it must not be called otherwise.
bool smooth2Wide128Available();
void smooth2Wide128(std::uint8_t* b);

}  // namespace vekunit
