#pragma once
// The two implementations behind Vekunit::smooth2, for tests and benchmarks: the plain pass
// and, on x86-64 processors with AVX2, a vector pass that gives the same bytes.
#include <cstdint>

namespace vekunit {

// The pass over buffer `b` (64 KB), offset by offset from 63,679 down to 321.
void smooth2Plain(std::uint8_t* b);

// Whether this processor runs smooth2Wide; smooth2Wide must not be called otherwise.
bool smooth2WideAvailable();
void smooth2Wide(std::uint8_t* b);

}  // namespace vekunit
