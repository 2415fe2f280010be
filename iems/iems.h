#pragma once
// The expanded memory manager calls the show makes, one function each, and the report that
// ends the program when a call fails.
#include <array>
#include <cstdint>
#include <string>

#include "iems/hex.h"
#include "platform/system.h"

namespace iems {

struct Log_To_Phys_Map_Struct {
    std::uint16_t Log_Page_Number;
    std::uint16_t Phys_Page_Number;
};
using Multiple_Page_Array = std::array<Log_To_Phys_Map_Struct, 256>;

// The manager function called with `ax`: its number in the LIM EMS 4.0 numbering and its name
// (0 and "Undefined EMM function" unless `ax` is one of the known values exactly).
struct EmmFunction {
    std::uint8_t number;
    std::string name;
};
EmmFunction emmFunction(std::uint16_t ax);

// The explanation of status `ah`: lines of at most 78 characters, each ended by CR LF.
std::string emmStatusText(std::uint8_t ah);

// The failure report for a call made with `ax` that returned status `ah`, as code-page-437
// text with CR LF line ends.
std::string emmReport(std::uint16_t ax, std::uint8_t ah);

class Iems : public platform::System {
public:
    explicit Iems(platform::Machine& m) : platform::System(m) {}

    std::uint8_t emm_status = 0;        // AH of the last call
    std::uint16_t emm_function_ax = 0;  // AX the last call was made with

    std::uint16_t Get_Page_Frame_Address();
    void Get_Unallocated_Page_Count(std::uint16_t& unallocated_pages, std::uint16_t& total_pages);
    std::uint16_t Allocate_Pages(std::uint16_t pages_to_allocate);
    void Deallocate_pages(std::uint16_t emm_handle);
    void Map_Multiple_Handle_Pages(std::uint16_t emm_handle, std::uint16_t pages_to_map, Multiple_Page_Array& source);

    // Text mode, the report, and the end of the process (exit code 1: a failure).
    [[noreturn]] void EMM_Error_Handler();
};

}  // namespace iems
