// Banks of expanded memory: four 16 KB pages each, counted down from the top of the handle,
// mapped one bank at a time into the 64 KB window.
#include "platform/machine.h"
#include "vekunit/vekunit.h"

namespace vekunit {

void Vekunit::setems() {
    emmpage = machine.memory.at(Get_Page_Frame_Address());
    Get_Unallocated_Page_Count(unallocated_pages, total_pages);
    emm_handle = Allocate_Pages(unallocated_pages);
    for (std::uint16_t k = 0; k < 4; ++k) multipage[k].Phys_Page_Number = k;
}

void Vekunit::emspage(std::uint8_t pnum) {
    for (int k = 0; k < 4; ++k)
        multipage[k].Log_Page_Number = static_cast<std::uint16_t>(unallocated_pages - (4 * pnum + 1) - k);
    Map_Multiple_Handle_Pages(emm_handle, 4, multipage);
}

}  // namespace vekunit
