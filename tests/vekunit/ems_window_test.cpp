/*
 * Tests the expanded-memory window that Vekunit maps at the frame segment. setems allocates the
 * handle and must run before emspage, which maps a bank of four 16 KB logical pages onto the four
 * physical pages of the window. The first two tests read which logical pages show through and
 * check that bytes stay with their bank. The last two check the exit with code 1 and the exact
 * console report when the handle is too small or no page is free.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/console.h"
#include "unit_fixture.h"

namespace {

// Which logical page of the handle shows at physical page `phys`: each page was stamped with its
// own number in its first two bytes; read the stamp through the window.
std::uint16_t logicalAt(vektest::Unit& u, int phys) {
    // Physical page `phys` starts at phys * 16 KB in the 64 KB window, so phys 3 reads the word at
    // 0xC000.
    return u.v.emmpage.word(static_cast<std::uint16_t>(phys * 0x4000));
}

// Maps each logical page `l` alone onto physical page 0 and writes `l` into its first word, so
// logicalAt can later identify any page by its stamp.
void stampPages(vektest::Unit& u, std::uint16_t pages) {
    for (std::uint16_t l = 0; l < pages; ++l) {
        iems::Multiple_Page_Array a{};
        a[0] = {l, 0};
        u.v.Map_Multiple_Handle_Pages(u.v.emm_handle, 1, a);
        u.v.emmpage.setWord(0, l);
    }
}

// With 64 pages, bank b shows logical pages 63 - 4b down to 60 - 4b. For example, bank 1 shows 59,
// 58, 57 and 56.
TEST(EmsWindow, BanksCountDownFromTheTopOfTheHandle) {
    vektest::Unit u(64);
    u.v.setems();
    // With 64 free pages, setems claims all of them, so none stay unallocated.
    EXPECT_EQ(u.v.unallocated_pages, 64);
    EXPECT_EQ(u.v.total_pages, 64);
    EXPECT_EQ(u.v.emmpage.number(), platform::Emm::kFrameSegment);
    stampPages(u, 64);

    u.v.emspage(15);
    EXPECT_EQ((std::array<std::uint16_t, 4>{logicalAt(u, 0), logicalAt(u, 1), logicalAt(u, 2), logicalAt(u, 3)}),
              (std::array<std::uint16_t, 4>{3, 2, 1, 0}));
    u.v.emspage(1);
    EXPECT_EQ((std::array<std::uint16_t, 4>{logicalAt(u, 0), logicalAt(u, 1), logicalAt(u, 2), logicalAt(u, 3)}),
              (std::array<std::uint16_t, 4>{59, 58, 57, 56}));
    u.v.emspage(0);
    EXPECT_EQ(logicalAt(u, 0), 63);
    EXPECT_EQ(logicalAt(u, 3), 60);
}

// Fills all 65536 bytes of bank 3, including those past 64000, and checks that they survive while
// banks 4 and 5 are mapped and written.
TEST(EmsWindow, BankKeepsItsBytesAcrossOtherMappingsMarginIncluded) {
    vektest::Unit u;
    u.v.setems();
    u.v.emspage(3);
    for (std::uint32_t o = 0; o < 65536; ++o)
        u.v.emmpage[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o ^ (o >> 8));
    const auto bank3 = u.bytes(u.v.emmpage);
    u.v.emspage(4);
    EXPECT_EQ(u.v.emmpage[1], 0);  // a fresh bank is zero
    // clear writes only bytes 0..63999, which is why byte 64000 of bank 4 still reads 0 further
    // down.
    u.v.clear(u.v.emmpage, 4);
    u.v.emspage(5);
    u.v.emmpage[65535] = 5;
    u.v.emspage(3);
    EXPECT_EQ(u.bytes(u.v.emmpage), bank3);
    // Mapping the bank that is already shown must leave its bytes as they are.
    u.v.emspage(3);  // the same bank again changes nothing
    EXPECT_EQ(u.bytes(u.v.emmpage), bank3);
    u.v.emspage(4);
    EXPECT_EQ(u.v.emmpage[63999], 4);
    EXPECT_EQ(u.v.emmpage[64000], 0);
}

// The report is built in code page 437 and compared after conversion to UTF-8, like the
// box-drawing lines below.
std::string utf8(const std::string& cp437) { return platform::cp437ToUtf8(cp437); }

const char kBox40Top[] = "┌──────────────────────────────────────┐\n";
const char kBox40Bottom[] = "└──────────────────────────────────────┘\n";
const char kBox53Top[] = "┌───────────────────────────────────────────────────┐\n";
const char kBox53Bottom[] = "└───────────────────────────────────────────────────┘\n";

// Banks 1 to 14 map without error with 63 pages, and bank 15 is the first the handle cannot fill.
TEST(EmsWindow, SixtyThreePagesFailAtBankFifteenWithTheReport) {
    vektest::Unit u(63);
    u.v.setems();
    for (std::uint8_t bank = 1; bank <= 14; ++bank) u.v.emspage(bank);
    // Switching to graphics first shows that the error path returns the display to text mode
    // before it prints.
    u.v.gfx400();
    try {
        u.v.emspage(15);
        FAIL() << "mapping bank 15 with 63 pages returned";
    } catch (const platform::ExitRequest& e) {
        EXPECT_EQ(e.code, 1);
    }
    // emm_status and emm_function_ax keep the status and AX of the call that failed, and the
    // report below names both.
    EXPECT_EQ(u.v.emm_status, 0x8A);
    EXPECT_EQ(u.v.emm_function_ax, 0x5000);
    EXPECT_EQ(u.machine.vga.display(), platform::Vga::Display::Text);
    EXPECT_EQ(u.console.str(), std::string("Expanded Memory Manager error encountered and program halted!\n"
                                           "\n") +
                                   kBox40Top + "│ Information about the EMM function : │\n" + kBox40Bottom +
                                   "  Number : 17 (AX = 5000h).\n"
                                   "  Name   : Map/Unmap Multiple Handle Pages (Physical page number mode).\n"
                                   "\n" +
                                   kBox53Top + "│ Information about the EMM error code (AH = 8Ah) : │\n" +
                                   kBox53Bottom +
                                   "The logical page to map into memory is out of the range of logical pages which\n"
                                   "are allocated to the handle. The handle holds fewer pages than the program\n"
                                   "needs: provide at least 64 free pages (1 MB) and start again.\n");
}

// With no pages, the failure comes from setems itself, during allocation, before any bank is
// mapped.
TEST(EmsWindow, NoFreePagesFailAtAllocationWithTheReport) {
    vektest::Unit u(0);
    try {
        u.v.setems();
        FAIL() << "allocating zero pages returned";
    } catch (const platform::ExitRequest& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(u.console.str(), std::string("Expanded Memory Manager error encountered and program halted!\n"
                                           "\n") +
                                   kBox40Top + "│ Information about the EMM function : │\n" + kBox40Bottom +
                                   "  Number : 4 (AX = 4300h).\n"
                                   "  Name   : Allocate Pages.\n"
                                   "\n" +
                                   kBox53Top + "│ Information about the EMM error code (AH = 89h) : │\n" +
                                   kBox53Bottom +
                                   "A Function 4 (Allocate Pages) request has been made specifying zero pages. A\n"
                                   "program that claims all free pages at once gets this when no page is free.\n"
                                   "Configure the expanded memory manager to give at least 64 free pages of 16 KB,\n"
                                   "remove other programs that use expanded memory and start again.\n");
    // The whole console output is exactly emmReport for this AX and status, converted to UTF-8.
    EXPECT_EQ(u.console.str(), utf8(iems::emmReport(0x4300, 0x89)));
}

}  // namespace
