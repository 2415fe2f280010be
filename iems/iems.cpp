/*
 * Wraps each expanded memory manager function the program uses in a method. The method loads AX
 * and the input registers, passes them through call and returns the output registers. call records
 * AX before the interrupt, because the interrupt replaces AH with the status. Any nonzero status
 * goes to EMM_Error_Handler, which writes the report and does not return, so a method's results
 * are read only after a successful call.
 */
#include "iems/iems.h"

#include "platform/machine.h"

namespace iems {

namespace {
// One manager call: remember AX, issue the interrupt, remember AH, report a failure.
void call(Iems& u, platform::EmmRegs& r) {
    u.emm_function_ax = r.ax;
    u.machine.emm.int67(r);
    u.emm_status = static_cast<std::uint8_t>(r.ax >> 8);
    if (u.emm_status != 0) u.EMM_Error_Handler();
}
}  // namespace

std::uint16_t Iems::Get_Page_Frame_Address() {
    platform::EmmRegs r;
    r.ax = 0x4100;
    call(*this, r);
    return r.bx;
}

void Iems::Get_Unallocated_Page_Count(std::uint16_t& unallocated_pages, std::uint16_t& total_pages) {
    platform::EmmRegs r;
    r.ax = 0x4200;
    call(*this, r);
    unallocated_pages = r.bx;
    total_pages = r.dx;
}

std::uint16_t Iems::Allocate_Pages(std::uint16_t pages_to_allocate) {
    platform::EmmRegs r;
    r.ax = 0x4300;
    r.bx = pages_to_allocate;
    call(*this, r);
    return r.dx;
}

void Iems::Deallocate_pages(std::uint16_t emm_handle) {
    platform::EmmRegs r;
    r.ax = 0x4500;
    r.dx = emm_handle;
    call(*this, r);
}

void Iems::Map_Multiple_Handle_Pages(std::uint16_t emm_handle, std::uint16_t pages_to_map,
                                     Multiple_Page_Array& source) {
    // The caller's array is read as EmmMapEntry records, so both record types must have the same
    // size.
    static_assert(sizeof(Log_To_Phys_Map_Struct) == sizeof(platform::EmmMapEntry));
    platform::EmmRegs r;
    r.ax = 0x5000;
    r.dx = emm_handle;
    r.cx = pages_to_map;
    r.dssi = source.data();
    r.dssiEntries = source.size();
    call(*this, r);
}

void Iems::EMM_Error_Handler() {
    machine.vga.setMode(0x03);
    machine.console.write(emmReport(emm_function_ax, emm_status));
    Halt(1);
}

}  // namespace iems
