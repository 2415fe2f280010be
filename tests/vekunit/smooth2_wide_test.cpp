// The vector passes of smooth2 (AVX2, 128-bit) against the plain one: the same bytes everywhere in
// the 64 KB, margins included, on buffers chosen to reach every case of the eight-pixel step.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "vekunit/smooth2.h"

namespace {

struct Buffer {
    const char* name;
    std::function<std::uint8_t(std::mt19937&, std::uint32_t)> byte;
};

// Runs `vectorPass` and the plain pass side by side, three times over, on every kind of buffer.
void expectPlainBytes(void (*vectorPass)(std::uint8_t*)) {
    const Buffer buffers[] = {
        {"noise", [](std::mt19937& g, std::uint32_t) { return static_cast<std::uint8_t>(g()); }},
        // Sums near the top of their range, where the low half of W wraps and the carry from
        // the pixels eight to the right decides the result.
        {"bright noise", [](std::mt19937& g, std::uint32_t) { return static_cast<std::uint8_t>(240 + g() % 16); }},
        {"white", [](std::mt19937&, std::uint32_t) { return std::uint8_t{255}; }},
        {"black", [](std::mt19937&, std::uint32_t) { return std::uint8_t{0}; }},
        {"sparse sparks", [](std::mt19937& g, std::uint32_t) { return static_cast<std::uint8_t>(g() % 50 ? 0 : 255); }},
        // White areas, where the pixels eight to the right reach 255, broken by specks that keep
        // the low half of W away from its top.
        {"white with specks",
         [](std::mt19937& g, std::uint32_t) { return static_cast<std::uint8_t>(g() % 50 ? 255 : 0); }},
        {"columns", [](std::mt19937&, std::uint32_t o) { return static_cast<std::uint8_t>(o % 320 * 4 / 5); }},
        {"rows", [](std::mt19937&, std::uint32_t o) { return static_cast<std::uint8_t>(o / 320 % 2 ? 255 : 3); }},
    };
    for (const Buffer& kind : buffers)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 gen(seed);
            std::vector<std::uint8_t> plain(65536);
            for (std::uint32_t o = 0; o < plain.size(); ++o) plain[o] = kind.byte(gen, o);
            std::vector<std::uint8_t> wide = plain;
            for (int pass = 0; pass < 3; ++pass) {  // later passes start from smoothed pictures
                vekunit::smooth2Plain(plain.data());
                vectorPass(wide.data());
                ASSERT_EQ(wide, plain) << kind.name << ", seed " << seed << ", pass " << pass;
            }
        }
}

TEST(Smooth2Wide, Avx2PassGivesThePlainBytes) {
    if (!vekunit::smooth2WideAvailable()) GTEST_SKIP() << "this processor has no AVX2";
    expectPlainBytes(vekunit::smooth2Wide);
}

TEST(Smooth2Wide, Pass128GivesThePlainBytes) {
    if (!vekunit::smooth2Wide128Available()) GTEST_SKIP() << "this processor has no SSE4.1";
    expectPlainBytes(vekunit::smooth2Wide128);
}

}  // namespace
