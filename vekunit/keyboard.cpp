// The keyboard handler: a table of which keys are down, kept from the raw scan codes.
#include <algorithm>

#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vekunit {

void Vekunit::keyinthandler() {
    auto& port = machine.keys;
    const std::uint8_t s = port.in60();
    key[s & 0x7F] = (s & 0x80) ? 0 : 0x80;
    const std::uint8_t ack = port.in61();  // pulse bit 7 of port B to acknowledge the keyboard
    port.out61(static_cast<std::uint8_t>(ack | 0x80));
    port.out61(static_cast<std::uint8_t>(ack & 0x7F));
    port.endOfInterrupt();
}

void Vekunit::setkeyint() {
    key.fill(0);
    if (!keyintInstalled) {
        doskeyint = machine.keys.vector;
        machine.keys.vector = [this] { keyinthandler(); };
        keyintInstalled = true;
    }
}

void Vekunit::resetkeyint() {
    if (keyintInstalled) {
        machine.keys.vector = doskeyint;
        doskeyint = nullptr;
        keyintInstalled = false;
    }
}

bool Vekunit::esci() { return machine.keys.in60() == 0x01; }

char* Vekunit::toASCIIZ(char* dest, std::string_view str) {
    const std::size_t n = std::min<std::size_t>(str.size(), 255);
    std::copy_n(str.data(), n, dest);
    dest[n] = '\0';
    return dest;
}

}  // namespace vekunit
