#include "iems/iems.h"

namespace iems {

// Placeholder until the full function and status tables land.
std::string emmReport(std::uint16_t ax, std::uint8_t ah) {
    return "Expanded Memory Manager error encountered and program halted!\r\n(AX = " + HexW(ax) +
           "h, AH = " + HexB(ah) + "h)\r\n";
}

}  // namespace iems
