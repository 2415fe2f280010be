#pragma once
// A show with its five buffers and expanded memory, and nothing else: enough to call one
// drawing primitive on prepared buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>

#include "demo33/show.h"
#include "platform/machine.h"

namespace primtest {

class Primitives : public ::testing::Test {
protected:
    Primitives() {
        for (platform::Seg* p : {&show.vs, &show.vs2, &show.vs3, &show.vs4, &show.vs5}) *p = machine.memory.allocate();
        show.setems();
        show.emspage(1);
    }

    // Pixel (x, y) of a buffer.
    static std::uint8_t& px(platform::Seg s, int x, int y) { return s[static_cast<std::uint16_t>(320 * y + x)]; }
    // Every byte of a buffer, margin included.
    static void fill(platform::Seg s, std::uint8_t v) { std::memset(s.data(), v, 65536); }
    // Number of bytes, margin included, that differ from v.
    static int countNot(platform::Seg s, std::uint8_t v) {
        int n = 0;
        for (std::uint32_t o = 0; o < 65536; ++o) n += s[static_cast<std::uint16_t>(o)] != v;
        return n;
    }

    std::ostringstream out, err;
    platform::Machine machine{platform::MachineConfig{256, &out, &err}};
    demo33::Show show{machine};
};

}  // namespace primtest
