// The report printed when a memory manager call fails: which function was called (by its
// number and name in the LIM EMS 4.0 numbering) and what the status code means.
#include <array>
#include <string_view>

#include "iems/iems.h"

namespace iems {

namespace {

// One entry of the function table: the exact AX value a call is made with (function code in AH,
// subfunction in AL), the function number reported for it and its name. Subfunctions of one
// function share a number, so 0x4E00 to 0x4E03 all report 15.
struct FunctionName {
    // Matched against the whole AX of the failed call, AL included.
    std::uint16_t ax;
    std::uint8_t number;
    std::string_view name;
};

// Only these exact AX values are known; anything else is "Undefined EMM function".
constexpr FunctionName kFunctions[] = {
    {0x4000, 1, "Get Status"},
    {0x4100, 2, "Get Page Frame Address"},
    {0x4200, 3, "Get Unallocated Page Count"},
    {0x4300, 4, "Allocate Pages"},
    {0x4400, 5, "Map/Unmap Handle Page"},
    {0x4500, 6, "Deallocate Pages"},
    {0x4600, 7, "Get Version"},
    {0x4700, 8, "Save Page Map"},
    {0x4800, 9, "Restore Page Map"},
    {0x4900, 10, "Reserved"},
    {0x4A00, 11, "Reserved"},
    {0x4B00, 12, "Get Handle Count"},
    {0x4C00, 13, "Get Handle Pages"},
    {0x4D00, 14, "Get All Handle Pages"},
    {0x4E00, 15, "Get Page Map"},
    {0x4E01, 15, "Set Page Map"},
    {0x4E02, 15, "Get & Set Page Map"},
    {0x4E03, 15, "Get Size of Page Map Save Array"},
    {0x4F00, 16, "Get Partial Page Map"},
    {0x4F01, 16, "Set Partial Page Map"},
    {0x4F02, 16, "Get Size of Partial Page Map Save Array"},
    {0x5000, 17, "Map/Unmap Multiple Handle Pages (Physical page number mode)"},
    {0x5001, 17, "Map/Unmap Multiple Handle Pages (Segment address mode)"},
    {0x5100, 18, "Reallocate Pages"},
    {0x5200, 19, "Get Handle Attribute"},
    {0x5201, 19, "Set Handle Attribute"},
    {0x5202, 19, "Get Handle Attribute Capability"},
    {0x5300, 20, "Get Handle Name"},
    {0x5301, 20, "Set Handle Name"},
    {0x5400, 21, "Get Handle Directory"},
    {0x5401, 21, "Search for Named Handle"},
    {0x5402, 21, "Get Total Handles"},
    {0x5500, 22, "Alter Page Map & Jump (Physical page number mode)"},
    {0x5501, 22, "Alter Page Map & Jump (Segment address mode)"},
    {0x5600, 23, "Alter Page Map & Call (Physical page number mode)"},
    {0x5601, 23, "Alter Page Map & Call (Segment address mode)"},
    {0x5602, 23, "Get Page Map Stack Space Size"},
    {0x5700, 24, "Move Memory Region"},
    {0x5701, 24, "Exchange Memory Region"},
    {0x5800, 25, "Get Mappable Physical Address Array"},
    {0x5801, 25, "Get Mappable Physical Address Array Entries"},
    {0x5900, 26, "Get Hardware Configuration Array"},
    {0x5901, 26, "Get Unallocated Raw Page Count"},
    {0x5A00, 27, "Allocate Standard Pages"},
    {0x5A01, 27, "Allocate Raw Pages"},
    {0x5B00, 28, "Get Alternate Map Register Set"},
    {0x5B01, 28, "Set Alternate Map Register Set"},
    {0x5B02, 28, "Get Alternate Map Save Array Size"},
    {0x5B03, 28, "Allocate Alternate Map Register Set"},
    {0x5B04, 28, "Deallocate Alternate Map Register Set"},
    {0x5B05, 28, "Allocate DMA Register Set"},
    {0x5B06, 28, "Enable DMA on Alternate Map Register Set"},
    {0x5B07, 28, "Disable DMA on Alternate Map Register Set"},
    {0x5B08, 28, "Deallocate DMA Register Set"},
    {0x5C00, 29, "Prepare Expanded Memory Hardware for Warmboot"},
    {0x5D00, 30, "Enable OS/E Function Set"},
    {0x5D01, 30, "Disable OS/E Function Set"},
    {0x5D02, 30, "Return OS/E Access Key"},
};

// One entry of the status table: a status byte as the manager returns it in AH, and its
// explanation, which wrap turns into report lines.
struct StatusText {
    std::uint8_t ah;
    std::string_view text;  // one paragraph; '\n' forces a line break
};

// What each status means and what to do about it. The texts are wrapped at 78 columns.
constexpr StatusText kStatuses[] = {
    {0x80,
     "The memory manager has detected a malfunction in the expanded memory software. "
     "The manager's own data may have been overwritten by another program. Restart the "
     "computer; if the error comes back, reinstall the expanded memory manager."},
    {0x81,
     "The memory manager has detected a malfunction in the expanded memory hardware. "
     "The expanded memory board, or the memory on it, may be faulty or set up wrongly. "
     "Check the board's settings and run its diagnostics, then restart the computer. If "
     "the fault persists, the hardware needs service."},
    {0x82,
     "This error code is not returned in version 3.2 of the memory manager or above. "
     "Older managers returned it while they were busy with another request, for example "
     "when an interrupt routine called the manager in the middle of a call. A program "
     "that gets it from such a manager may simply repeat the call. From a current "
     "manager it means that something other than the manager answered the call, or "
     "that the manager's data is damaged: restart the computer."},
    {0x83,
     "The memory manager can not find the handle specified. The program passed a handle "
     "that was never allocated or has already been released, and has lost track of its "
     "expanded memory."},
    {0x84,
     "The function code passed to the manager is not currently defined. The installed "
     "manager does not offer the function that was asked for."},
    {0x85,
     "No handles are currently available. Every handle the manager can give out is held "
     "by programs that are loaded or that ended without releasing their memory. Remove "
     "other programs that use expanded memory, or restart the computer to get the "
     "handles back."},
    {0x86,
     "A mapping context restoration error has been detected. The manager was asked to "
     "restore a mapping context that was never saved, or that does not belong to this "
     "handle. The save and restore calls of the program do not match; restart the "
     "program."},
    {0x87,
     "The number of total pages that are available in the system is insufficient to "
     "honor the request. Even with no other program holding any, there is not enough: "
     "configure more expanded memory or ask for fewer pages."},
    {0x88,
     "The number of unallocated pages currently available is insufficient to honor the "
     "allocation request. Other programs hold part of the expanded memory: remove them, "
     "or configure more expanded memory."},
    {0x89,
     "A Function 4 (Allocate Pages) request has been made specifying zero pages. A "
     "program that claims all free pages at once gets this when no page is free. "
     "Configure the expanded memory manager to give at least 64 free pages of 16 KB, "
     "remove other programs that use expanded memory and start again."},
    {0x8A,
     "The logical page to map into memory is out of the range of logical pages which are "
     "allocated to the handle. The handle holds fewer pages than the program needs: "
     "provide at least 64 free pages (1 MB) and start again."},
    {0x8B,
     "One or more of the physical pages is out of the range of allowable physical pages. "
     "A physical page number must name one of the pages of the page frame, normally 0 "
     "to 3. The mapping array passed by the program holds a page number the manager can "
     "not map, and no mapping has been changed."},
    {0x8C,
     "The mapping register context save area is full. Contexts have been saved without "
     "being restored; restore or discard them first."},
    {0x8D,
     "The mapping register context stack already has a context associated with the "
     "handle. A program tried to save the mapping context of a handle that already has "
     "one saved. Each handle holds only one saved context at a time, so the saved one "
     "has to be restored before another can be saved. This is an error in the calling "
     "program."},
    {0x8E,
     "The mapping register context stack does not have a context associated with the "
     "handle. A program tried to restore the mapping context of a handle that has none "
     "saved. Every restore must follow a save made with the same handle, so check the "
     "handle passed to the restore call. This is an error in the calling program."},
    {0x8F, "The subfunction parameter passed to the function is not defined."},
    {0x90, "The attribute type is undefined."},
    {0x91, "The system configuration does not support non-volatility."},
    {0x92,
     "The source and destination expanded memory regions have the same handle and "
     "overlap. This is a warning, not a failure: the move has been carried out, and the "
     "manager read each source byte before it could be overwritten. The overlapping "
     "part of the source region now holds moved data, though. A program that did not "
     "expect the overlap should check the offsets and lengths it passed. When the "
     "source has to stay intact, move between\n"
     "different regions of expanded memory."},
    {0x93,
     "The length of the specified source or destination expanded memory region exceeds "
     "the length of the expanded memory region allocated to the specified source or "
     "destination handle. The region given by its first logical page, its offset and its "
     "length runs past the last page of the handle, and nothing has been moved or "
     "exchanged. Check the logical page number and the offset, that the length is "
     "counted in bytes, and that the handle owns enough pages; a reallocation may give "
     "it more before the call is repeated. This is an error in the calling program."},
    {0x94,
     "The conventional memory region and expanded memory region overlap. A region in "
     "conventional memory may not cover the page frame that is showing the expanded "
     "memory region; move through a buffer outside the page frame instead."},
    {0x95,
     "The offset within the logical page exceeds the length of the logical page. Offsets "
     "within a 16 KB logical page run from 0 to 16383 (3FFFh): pass a smaller offset and "
     "start at the next logical page instead."},
    {0x96, "Region length exceeds 1M-byte limit."},
    {0x97,
     "The source and destination expanded memory regions have the SAME handle AND "
     "overlap. An exchange can not be made between regions that share bytes, since each "
     "would overwrite the other, so nothing has been exchanged and both regions keep "
     "their contents. Check the offsets and the lengths that were passed to the call. "
     "Exchanges are only possible between\n"
     "different regions of expanded memory."},
    {0x98, "The memory source and destination types are undefined/not supported."},
    {0x9A,
     "Alternate map register sets are supported, but the alternate map register set "
     "specified is not supported. Choose a set that the hardware provides."},
    {0x9B,
     "Alternate map/DMA register sets are supported. However, all of them are allocated "
     "already: deallocate one before asking for another."},
    {0x9C,
     "Alternate map/DMA register sets are not supported, and the alternate map/DMA "
     "register set specified is not zero. Only set zero can be used here."},
    {0x9D,
     "Alternate map/DMA register sets are supported, but the alternate map register set "
     "specified is not defined, not allocated, or is the currently allocated map register "
     "set. Allocate the set before using it."},
    {0x9E, "Dedicated DMA channels are not supported."},
    {0x9F,
     "Dedicated DMA channels are supported. However, the DMA channel specified is not one "
     "of them; choose a channel that the hardware provides."},
    {0xA0, "No corresponding handle value could be found for the handle name specified."},
    {0xA1,
     "A handle with this name already exists. Handle names must be unique: choose another "
     "name, or use the handle that already has it."},
    {0xA2,
     "An attempt was made to \"wrap around\" the 1M-byte address space during the "
     "move/exchange. The conventional memory region runs past the end of the first "
     "megabyte; nothing has been moved. Give a lower address or a shorter length."},
    {0xA3,
     "The contents of the data structure passed to the function have either been "
     "corrupted or are meaningless. Check the structure that the program passes."},
    {0xA4,
     "The operating system has denied access to this function. The function can not be "
     "used at this time."},
};

// Shown for any AH that has no entry in kStatuses. That table lists 80h to A4h with 99h absent, so
// a status of 0 or 99h gets this text.
constexpr std::string_view kUndefinedStatus = "Undefined error code! (Normally never occurs!).";

// Counts the characters of a line without its CR LF. wrap never emits a longer line, and a
// paragraph that fits is emitted whole.
constexpr std::size_t kLineWidth = 78;

// Breaks `text` into lines of at most kLineWidth characters at spaces ('\n' ends a line early);
// each line ends with CR LF.
std::string wrap(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        // Each pass takes one paragraph: the text up to the next '\n', or to the end. The '\n'
        // itself is consumed. An empty paragraph, as between two '\n', adds no line at all, so a
        // blank line can't be produced.
        const std::size_t newline = text.find('\n');
        std::string_view para = text.substr(0, newline);
        // After the last paragraph, text becomes empty and the outer loop ends; a text ending in
        // '\n' ends the same way.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        while (!para.empty()) {
            std::size_t cut = para.size();
            if (cut > kLineWidth) {
                // Finds the last space at index 78 or below; the line takes the characters before
                // it, so it has at most 78. For a 100-character paragraph with spaces at 70 and
                // 80, cut is 70: the first line has 70 characters and the rest starts at that
                // space.
                cut = para.rfind(' ', kLineWidth);
                // A space at index 0 would give an empty line, so that case also takes the hard
                // cut at 78.
                if (cut == std::string_view::npos || cut == 0) cut = kLineWidth;  // one long word
            }
            // Every line, the last one too, ends with CR LF, the DOS line end that the console
            // turns into one newline.
            out += para.substr(0, cut);
            out += "\r\n";
            para = para.substr(cut);
            // Drops the single space the break was made at, so the next line does not start with
            // it. In the example above, the remaining 29 characters start at index 71.
            if (!para.empty() && para.front() == ' ') para.remove_prefix(1);
        }
    }
    return out;
}

// Builds one horizontal edge of a box: a corner byte, `inner` times C4h, the other corner and CR
// LF, all code-page-437 box characters. `inner` has to equal the number of characters between the
// vertical bars B3h of the title line it frames, or the sides of the box do not line up.
std::string frameLine(char left, std::size_t inner, char right) {
    return left + std::string(inner, '\xC4') + right + "\r\n";
}

}  // namespace

// Compares `ax` with each table entry for equality, so only the listed subfunctions are named:
// 0x4E04 gives number 0 and the undefined name, although function 15 exists.
EmmFunction emmFunction(std::uint16_t ax) {
    for (const auto& f : kFunctions)
        if (f.ax == ax) return {f.number, std::string(f.name)};
    // No table entry has number 0, so 0 marks an AX the table does not know.
    return {0, "Undefined EMM function"};
}

// Looks up `ah` the same way and returns the wrapped explanation, which already ends with CR LF.
std::string emmStatusText(std::uint8_t ah) {
    for (const auto& s : kStatuses)
        if (s.ah == ah) return wrap(s.text);
    return wrap(kUndefinedStatus);
}

// Assembles the report in a fixed order: a headline, a framed title with the function's number and
// name, then a framed title with the status and its wrapped explanation.
std::string emmReport(std::uint16_t ax, std::uint8_t ah) {
    const EmmFunction f = emmFunction(ax);
    std::string r;
    r += "Expanded Memory Manager error encountered and program halted!\r\n";
    r += "\r\n";
    // 38 is the width of " Information about the EMM function : ", the text between the bars on
    // the next line.
    r += frameLine('\xDA', 38, '\xBF');
    r += "\xB3 Information about the EMM function : \xB3\r\n";
    r += frameLine('\xC0', 38, '\xD9');
    // The uint8_t number goes through std::to_string as an int, so it prints in decimal. HexW
    // always gives four digits, so AX 0x5000 prints as "(AX = 5000h).".
    r += "  Number : " + std::to_string(f.number) + " (AX = " + HexW(ax) + "h).\r\n";
    r += "  Name   : " + f.name + ".\r\n";
    r += "\r\n";
    // 51 matches the title below only because HexB always writes two digits: " Information about
    // the EMM error code (AH = 8Ah) : " is 51 characters.
    r += frameLine('\xDA', 51, '\xBF');
    r += "\xB3 Information about the EMM error code (AH = " + HexB(ah) + "h) : \xB3\r\n";
    r += frameLine('\xC0', 51, '\xD9');
    // The status text goes last, so the report ends with the CR LF of its last line.
    r += emmStatusText(ah);
    return r;
}

}  // namespace iems
