#pragma once
// Hexadecimal formatting for the memory manager report: upper-case digits, no prefix or suffix.
#include <cstdint>
#include <string>

namespace iems {

inline constexpr char hex_table[] = "0123456789ABCDEF";

std::string HexB(std::uint8_t value);   // two digits
std::string HexW(std::uint16_t value);  // four digits

}  // namespace iems
