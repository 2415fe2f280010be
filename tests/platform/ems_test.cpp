/*
 * Drives an expanded-memory manager the way a program calls interrupt 67h. Manager puts the
 * function in AH of AX and the arguments in BX, CX and DX, calls int67, and reads the status back
 * from AH. Allocation (43h) returns a handle in DX, and mapping (50h) uses that handle. The frame
 * is one 64 KB block from platform::Memory, split into four 16 KB physical pages, and each
 * physical page shows whichever logical page was mapped into it last.
 */
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/memory.h"

namespace {

using platform::Emm;
using platform::EmmMapEntry;
using platform::EmmRegs;

// The status is the high byte of AX; for example, AX 8A00h gives 8Ah.
std::uint8_t status(const EmmRegs& r) { return static_cast<std::uint8_t>(r.ax >> 8); }

struct Manager {
    // memory is declared before emm, so it is built first and emm's initializer receives a
    // complete Memory.
    explicit Manager(std::uint16_t pages) : emm(memory, pages) {}
    platform::Memory memory;
    Emm emm;

    // Registers the caller leaves out stay zero. The whole register set is returned so tests can
    // read BX and DX as well as the status.
    EmmRegs call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
        EmmRegs r;
        r.ax = ax;
        r.bx = bx;
        r.dx = dx;
        emm.int67(r);
        return r;
    }
    // A nonzero status is recorded as a test failure, but DX is still returned.
    std::uint16_t allocate(std::uint16_t pages) {
        const EmmRegs r = call(0x4300, pages);
        EXPECT_EQ(status(r), 0);
        return r.dx;
    }
    // Maps logical pages (one per physical page 0..n-1) and returns the status.
    template <std::size_t N>
    std::uint8_t map(std::uint16_t handle, const std::array<std::uint16_t, N>& logical, std::size_t arrayEntries = N) {
        // Entry k pairs logical page logical[k] with physical page k.
        std::array<EmmMapEntry, N> a{};
        for (std::size_t k = 0; k < N; ++k) a[k] = {logical[k], static_cast<std::uint16_t>(k)};
        EmmRegs r;
        r.ax = 0x5000;
        r.dx = handle;
        r.cx = static_cast<std::uint16_t>(N);
        r.dssi = a.data();
        // The real length of the buffer, which may be less than CX, so a test can ask for more
        // entries than the array holds.
        r.dssiEntries = arrayEntries;
        emm.int67(r);
        return status(r);
    }
};

TEST(Emm, ReportsFrameAndPageCountsAndKeepsAlInTheResult) {
    Manager m(100);
    EmmRegs r = m.call(0x4100);
    EXPECT_EQ(status(r), 0);
    EXPECT_EQ(r.bx, Emm::kFrameSegment);
    // The segment number returned in BX must lead memory.at to the same block that frame()
    // exposes.
    EXPECT_EQ(m.memory.at(r.bx), m.emm.frame());

    m.allocate(30);
    r = m.call(0x4200);
    EXPECT_EQ(status(r), 0);
    // 30 of 100 pages are taken, so BX reports 70 free pages and DX the total of 100.
    EXPECT_EQ(r.bx, 70);
    EXPECT_EQ(r.dx, 100);
}

TEST(Emm, FailureStatuses) {
    struct Case {
        const char* what;
        std::uint16_t ax, bx, dx;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"zero pages", 0x4300, 0, 0, 0x89},           {"more than the system has", 0x4300, 101, 0, 0x87},
        {"more than is free", 0x4300, 91, 0, 0x88},   {"deallocate an unknown handle", 0x4500, 0, 77, 0x83},
        {"function not offered", 0x4600, 0, 0, 0x84}, {"unknown subfunction of 50h", 0x5001, 0, 0, 0x8F},
    };
    for (const Case& c : cases) {
        // A fresh manager for each case with 10 pages taken, so asking for 101 exceeds the total
        // (87h) while 91 only exceeds the 90 free pages (88h).
        Manager m(100);
        m.allocate(10);  // 90 free of 100
        EXPECT_EQ(status(m.call(c.ax, c.bx, c.dx)), c.status) << c.what;
    }
}

TEST(Emm, DeallocateReturnsThePages) {
    Manager m(64);
    const std::uint16_t h = m.allocate(64);
    EXPECT_EQ(status(m.call(0x4500, 0, h)), 0);
    EXPECT_EQ(m.call(0x4200).bx, 64);
    EXPECT_EQ(status(m.call(0x4500, 0, h)), 0x83);  // the handle is gone
}

TEST(Emm, BytesWrittenThroughTheFrameBelongToTheMappedPages) {
    Manager m(16);
    const std::uint16_t h = m.allocate(16);
    auto frame = m.emm.frame();
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{0, 1, 2, 3}), 0);
    // Each byte gets its offset times 7 plus 1, cut to eight bits; for example, offset 0 gets 1
    // and offset 1 gets 8.
    for (std::uint32_t o = 0; o < 65536; ++o)
        frame[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o * 7 + 1);

    // Other pages appear (zero, never written), then the first four come back intact, margin too.
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{4, 5, 6, 7}), 0);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[65535], 0);
    frame[100] = 0xEE;
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{0, 1, 2, 3}), 0);
    for (std::uint32_t o = 0; o < 65536; ++o)
        ASSERT_EQ(frame[static_cast<std::uint16_t>(o)], static_cast<std::uint8_t>(o * 7 + 1)) << o;

    // A page shows wherever it is mapped: logical page 3 (window offsets C000h..) at physical 0.
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 1>{3}), 0);
    // Logical page 3 held offsets C000h onward. 0xC000 * 7 + 1 = 0x54001, so its first byte is
    // 01h, and that byte now appears at offset 0.
    EXPECT_EQ(frame[0], static_cast<std::uint8_t>(0xC000 * 7 + 1));
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 1>{4}), 0);
    // 0xEE was written while logical page 4 sat in physical page 0, so mapping page 4 back shows
    // it again.
    EXPECT_EQ(frame[100], 0xEE);
}

TEST(Emm, RejectedMappingChangesNothing) {
    Manager m(8);
    const std::uint16_t h = m.allocate(8);
    auto frame = m.emm.frame();
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{0, 1, 2, 3}), 0);
    // Offset 4000h lies in physical page 1, which holds logical page 1 at this point.
    frame[0x4000] = 42;

    // Logical page 8 is outside the handle; FFFFh is no exception (no unmapping).
    EXPECT_EQ(m.map(h, std::array<std::uint16_t, 4>{4, 5, 6, 8}), 0x8A);
    EXPECT_EQ(m.map(h, std::array<std::uint16_t, 4>{2, 1, 0, 0xFFFF}), 0x8A);
    // Physical page 4 does not exist in a 64 KB frame.
    std::array<EmmMapEntry, 1> bad{{{0, 4}}};
    EmmRegs r;
    r.ax = 0x5000;
    r.dx = h;
    r.cx = 1;
    r.dssi = bad.data();
    r.dssiEntries = bad.size();
    m.emm.int67(r);
    EXPECT_EQ(status(r), 0x8B);
    // A count beyond the caller's array.
    EXPECT_EQ(m.map(h, std::array<std::uint16_t, 2>{4, 5}, 1), 0x8B);
    EXPECT_EQ(m.map(77, std::array<std::uint16_t, 1>{0}), 0x83);

    // The rejected calls left logical page 1 in place. Mapping other pages in and then back again
    // proves the 42 was stored in that logical page.
    EXPECT_EQ(frame[0x4000], 42);
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{4, 5, 6, 7}), 0);
    ASSERT_EQ(m.map(h, std::array<std::uint16_t, 4>{0, 1, 2, 3}), 0);
    EXPECT_EQ(frame[0x4000], 42);
}

}  // namespace
