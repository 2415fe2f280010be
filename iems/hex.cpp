/*
 * Formats values as upper-case hex by looking up each four-bit group in hex_table, high digit
 * first.
 */
#include "iems/hex.h"

namespace iems {

std::string HexB(std::uint8_t value) { return {hex_table[(value >> 4) & 15], hex_table[value & 15]}; }

std::string HexW(std::uint16_t value) {
    return HexB(static_cast<std::uint8_t>(value >> 8)) + HexB(static_cast<std::uint8_t>(value));
}

}  // namespace iems
