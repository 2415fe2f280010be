/*
 * Checks the text that the memory-manager error report is built from, and the path by which a
 * failing call reaches it. It covers the hex helpers, the table from a whole AX value to a
 * function number and name, and the status texts wrapped into CR LF lines. It then checks the full
 * report layout and, last, the Iems wrappers on a platform::Machine. There a failing call switches
 * to text mode, writes the report to the console and throws ExitRequest with code 1. The helper
 * lines splits CR LF text so each test can compare line by line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "iems/hex.h"
#include "iems/iems.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace {

// Splits at each CR LF and drops the terminators, so "A\r\n\r\nB\r\n" gives {"A", "", "B"} and
// empty text gives no lines; a tail without CR LF records a failure and is not returned.
std::vector<std::string> lines(const std::string& crlfText) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < crlfText.size()) {
        const std::size_t end = crlfText.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // EXPECT_NE does not stop the loop, and without this break start would become npos + 2,
        // which wraps to 1, and the loop would never end.
        if (end == std::string::npos) break;
        out.push_back(crlfText.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// HexB pads to two digits and HexW to four, so 10 becomes "0A" and 0x000F becomes "000F"; 20480
// checks a decimal argument.
TEST(Hex, UpperCaseDigitsWithoutPrefixOrSuffix) {
    EXPECT_EQ(iems::HexB(10), "0A");
    EXPECT_EQ(iems::HexB(0xFF), "FF");
    EXPECT_EQ(iems::HexB(0), "00");
    EXPECT_EQ(iems::HexW(20480), "5000");
    EXPECT_EQ(iems::HexW(0xABCD), "ABCD");
    EXPECT_EQ(iems::HexW(0x000F), "000F");
}

// The lookup is by the whole AX: 0x5000 and 0x5001 share number 17 but have different names, and
// 0x5B09, next to the listed 0x5B08, gets number 0. AX values below and above the listed range
// (0x3F00, 0x5E00) fall to the same undefined entry.
TEST(EmmReport, FunctionTableMatchesWholeAxValuesOnly) {
    struct Case {
        std::uint16_t ax;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {0x4000, 1, "Get Status"},
        {0x4300, 4, "Allocate Pages"},
        {0x4A00, 11, "Reserved"},
        {0x4E02, 15, "Get & Set Page Map"},
        {0x4F02, 16, "Get Size of Partial Page Map Save Array"},
        {0x5000, 17, "Map/Unmap Multiple Handle Pages (Physical page number mode)"},
        {0x5001, 17, "Map/Unmap Multiple Handle Pages (Segment address mode)"},
        {0x5602, 23, "Get Page Map Stack Space Size"},
        {0x5B08, 28, "Deallocate DMA Register Set"},
        {0x5C00, 29, "Prepare Expanded Memory Hardware for Warmboot"},
        {0x5D02, 30, "Return OS/E Access Key"},
        {0x4401, 0, "Undefined EMM function"},  // physical page 1 of function 44h: not a listed value
        {0x5B09, 0, "Undefined EMM function"},
        {0x3F00, 0, "Undefined EMM function"},
        {0x5E00, 0, "Undefined EMM function"},
    };
    for (const Case& c : cases) {
        const auto f = iems::emmFunction(c.ax);
        EXPECT_EQ(f.number, c.number) << iems::HexW(c.ax);
        EXPECT_EQ(f.name, c.name) << iems::HexW(c.ax);
    }
}

// For each listed AH this checks the line count, the 78-character limit, and that no line is empty
// or starts or ends with a space. Together these mean the text wraps only at single spaces.
TEST(EmmReport, StatusTextsOpenWithTheirFixedSentenceInLinesOfAtMost78) {
    struct Case {
        std::uint8_t ah;
        std::size_t lines;
        const char* first;
    };
    const Case cases[] = {
        {0x80, 3, "The memory manager has detected a malfunction in the expanded memory software."},
        {0x81, 4, "The memory manager has detected a malfunction in the expanded memory hardware."},
        {0x82, 6, "This error code is not returned in version 3.2 of the memory manager or above."},
        {0x83, 3, "The memory manager can not find the handle specified."},
        {0x84, 2, "The function code passed to the manager is not currently defined."},
        {0x85, 4, "No handles are currently available."},
        {0x86, 4, "A mapping context restoration error has been detected."},
        {0x87, 3, "The number of total pages that are available in the system is insufficient to honor the request."},
        {0x88, 3,
         "The number of unallocated pages currently available is insufficient to honor the allocation request."},
        {0x89, 4, "A Function 4 (Allocate Pages) request has been made specifying zero pages."},
        {0x8A, 3,
         "The logical page to map into memory is out of the range of logical pages which are allocated to the handle."},
        {0x8B, 4, "One or more of the physical pages is out of the range of allowable physical pages."},
        {0x8C, 2, "The mapping register context save area is full."},
        {0x8D, 5, "The mapping register context stack already has a context associated with the handle."},
        {0x8E, 5, "The mapping register context stack does not have a context associated with the handle."},
        {0x8F, 1, "The subfunction parameter passed to the function is not defined."},
        {0x90, 1, "The attribute type is undefined."},
        {0x91, 1, "The system configuration does not support non-volatility."},
        {0x92, 7, "The source and destination expanded memory regions have the same handle and overlap."},
        {0x93, 8,
         "The length of the specified source or destination expanded memory region exceeds the length of the "
         "expanded memory region allocated to the specified source or destination handle."},
        {0x94, 3, "The conventional memory region and expanded memory region overlap."},
        {0x95, 3, "The offset within the logical page exceeds the length of the logical page."},
        {0x96, 1, "Region length exceeds 1M-byte limit."},
        {0x97, 6, "The source and destination expanded memory regions have the SAME handle AND overlap."},
        {0x98, 1, "The memory source and destination types are undefined/not supported."},
        {0x9A, 2,
         "Alternate map register sets are supported, but the alternate map register set specified is not supported."},
        {0x9B, 2, "Alternate map/DMA register sets are supported."},
        {0x9C, 2,
         "Alternate map/DMA register sets are not supported, and the alternate map/DMA register set specified is not "
         "zero."},
        {0x9D, 3,
         "Alternate map/DMA register sets are supported, but the alternate map register set specified is not "
         "defined, not allocated, or is the currently allocated map register set."},
        {0x9E, 1, "Dedicated DMA channels are not supported."},
        {0x9F, 2, "Dedicated DMA channels are supported."},
        {0xA0, 1, "No corresponding handle value could be found for the handle name specified."},
        {0xA1, 2, "A handle with this name already exists."},
        {0xA2, 3, "An attempt was made to \"wrap around\" the 1M-byte address space during the move/exchange."},
        {0xA3, 2,
         "The contents of the data structure passed to the function have either been corrupted or are meaningless."},
        {0xA4, 2, "The operating system has denied access to this function."},
    };
    for (const Case& c : cases) {
        const auto text = lines(iems::emmStatusText(c.ah));
        EXPECT_EQ(text.size(), c.lines) << iems::HexB(c.ah);
        std::string joined;
        for (const auto& l : text) {
            EXPECT_LE(l.size(), 78u) << iems::HexB(c.ah) << ": " << l;
            EXPECT_FALSE(l.empty() || l.front() == ' ' || l.back() == ' ') << iems::HexB(c.ah) << ": [" << l << "]";
            // Rejoining with one space undoes such a wrap: "...detected a" and "malfunction..."
            // join back into the sentence, so a prefix check can span several lines.
            joined += (joined.empty() ? "" : " ") + l;
        }
        // Only the opening sentence is compared; the rest of each text is covered here only
        // through its line count and the two last-line checks below.
        EXPECT_EQ(joined.substr(0, std::string(c.first).size()), c.first) << iems::HexB(c.ah);
    }
    // 0x92 and 0x97 open with sentences that differ only in letter case, take 7 and 6 lines, and
    // end on the same line.
    EXPECT_EQ(lines(iems::emmStatusText(0x92)).back(), "different regions of expanded memory.");
    EXPECT_EQ(lines(iems::emmStatusText(0x97)).back(), "different regions of expanded memory.");
}

// 0x99, the gap between 0x98 and 0x9A, gets the undefined text just as codes outside the table do;
// the whole string is compared, so it is exactly one CR LF line.
TEST(EmmReport, UnknownStatusesGetTheSingleUndefinedLine) {
    for (int ah : {0x00, 0x7F, 0x99, 0xA5, 0xFF})
        EXPECT_EQ(iems::emmStatusText(static_cast<std::uint8_t>(ah)),
                  "Undefined error code! (Normally never occurs!).\r\n")
            << ah;
}

TEST(EmmReport, LayoutForAnUnknownFunction) {
    // Each frame's fill count equals the width of its title between the side bytes: " Information
    // about the EMM function : " is 38 characters and the error-code title with "99h" is 51. AX is
    // shown as four hex digits and AH as two, each followed by "h", and the name gets a full stop.
    EXPECT_EQ(lines(iems::emmReport(0x4401, 0x99)), (std::vector<std::string>{
                                                        "Expanded Memory Manager error encountered and program halted!",
                                                        "",
                                                        "\xDA" + std::string(38, '\xC4') + "\xBF",
                                                        "\xB3 Information about the EMM function : \xB3",
                                                        "\xC0" + std::string(38, '\xC4') + "\xD9",
                                                        "  Number : 0 (AX = 4401h).",
                                                        "  Name   : Undefined EMM function.",
                                                        "",
                                                        "\xDA" + std::string(51, '\xC4') + "\xBF",
                                                        "\xB3 Information about the EMM error code (AH = 99h) : \xB3",
                                                        "\xC0" + std::string(51, '\xC4') + "\xD9",
                                                        "Undefined error code! (Normally never occurs!).",
                                                    }));
}

// The wrappers: a failing call sets text mode, prints the report and ends the process with 1.
TEST(Iems, FailingCallEndsWithTheReportAndExitCodeOne) {
    std::ostringstream console, errors;
    // With 256 in the configuration, the unit reports 256 free and 256 total pages before any
    // allocation.
    platform::Machine m({256, &console, &errors});
    iems::Iems unit(m);
    EXPECT_EQ(unit.Get_Page_Frame_Address(), platform::Emm::kFrameSegment);
    std::uint16_t unallocated = 0, total = 0;
    unit.Get_Unallocated_Page_Count(unallocated, total);
    EXPECT_EQ(unallocated, 256);
    EXPECT_EQ(total, 256);
    // 256 - 200 leaves 56 free pages, and the empty console shows that successful calls print
    // nothing.
    const std::uint16_t handle = unit.Allocate_Pages(200);
    unit.Get_Unallocated_Page_Count(unallocated, total);
    EXPECT_EQ(unallocated, 56);
    EXPECT_TRUE(console.str().empty());

    // Mode 13h is set first so that the report's switch to BIOS mode 03h can be seen after the
    // failure.
    m.vga.setMode(0x13);
    try {
        // handle + 1 was never allocated, so Deallocate fails with status 83h; the wrapper must
        // throw rather than return, which FAIL detects.
        unit.Deallocate_pages(static_cast<std::uint16_t>(handle + 1));
        FAIL() << "the report returned";
    } catch (const platform::ExitRequest& e) {
        EXPECT_EQ(e.code, 1);
    }
    // The unit keeps the AX of the failing call and its AH status, which are the two values the
    // report is built from.
    EXPECT_EQ(unit.emm_function_ax, 0x4500);
    EXPECT_EQ(unit.emm_status, 0x83);
    EXPECT_EQ(m.vga.biosMode(), 0x03);
    // The console gets the report converted from its code page to UTF-8. As the search below
    // shows, its lines end in LF alone, not CR LF.
    EXPECT_EQ(console.str(), platform::cp437ToUtf8(iems::emmReport(0x4500, 0x83)));
    EXPECT_NE(console.str().find("  Number : 6 (AX = 4500h).\n  Name   : Deallocate Pages.\n"), std::string::npos);
}

}  // namespace
