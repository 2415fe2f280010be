#pragma once
// A machine with no window or sound, the unit on it, and two zeroed buffers.
#include <sstream>
#include <vector>

#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vektest {

struct Unit {
    explicit Unit(std::uint16_t emsPages = 256)
        : machine({emsPages, &console, &errors}),
          v(machine),
          a(machine.memory.allocate()),
          b(machine.memory.allocate()) {}

    std::vector<std::uint8_t> picture() const {
        std::vector<std::uint8_t> pic(platform::Vga::kPixels);
        machine.picture(pic.data());
        return pic;
    }
    std::vector<std::uint8_t> bytes(platform::Seg s) const { return {s.data(), s.data() + 65536}; }

    std::ostringstream console, errors;
    platform::Machine machine;
    vekunit::Vekunit v;
    platform::Seg a, b;
};

}  // namespace vektest
