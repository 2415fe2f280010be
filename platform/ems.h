#pragma once
// An expanded memory manager (LIM EMS 4.0) reached through one entry point, as INT 67h was.
// It owns a configurable number of 16 KB pages and one 64 KB page frame placed in conventional
// memory; mapping copies pages in and out of the frame, so bytes written through the frame
// (its last 1,536 bytes included) belong to the mapped pages and survive other mappings.
//
// Functions: 41h page frame, 42h page counts, 43h allocate, 45h deallocate, 50h/00h map
// several pages by physical page number. Anything else answers 84h (undefined function) or,
// for another subfunction of 50h, 8Fh. Every logical page number of a 50h request must lie
// inside the handle: there is no "FFFFh unmaps" convention, so a bank that reaches below
// logical page 0 fails with 8Ah instead of showing a window with a quarter missing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/memory.h"

namespace platform {

// Registers of an INT 67h call. `dssi` points at the mapping array of function 50h.
struct EmmRegs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    const void* dssi = nullptr;
    std::size_t dssiEntries = 0;  // how many EmmMapEntry records the array at dssi holds
};

// One entry of the array read by function 50h: logical page, then physical page (four bytes).
struct EmmMapEntry {
    std::uint16_t logical;
    std::uint16_t physical;
};

class Emm {
public:
    static constexpr std::uint16_t kFrameSegment = 0xE000;
    static constexpr std::size_t kPageSize = 16384;

    Emm(Memory& memory, std::uint16_t freePages);

    // Issues one manager call: the status lands in AH, results in BX/DX as LIM EMS 4.0 has it.
    void int67(EmmRegs& r);

    std::uint16_t freePages() const { return free_; }
    std::uint16_t totalPages() const { return total_; }
    Seg frame() const { return frame_; }

    // A page's bytes are created the first time it leaves the frame; until then it is all zero.
    using Page = std::array<std::uint8_t, kPageSize>;
    struct Mapping {
        bool used = false;
        std::uint16_t handle = 0;
        std::uint16_t logical = 0;
    };
    // The manager's books as a value (the frame's bytes are conventional memory's): the handles
    // with their pages (null: never written), the mapping, the counts. Pages are shared between
    // states that did not change them.
    struct State {
        std::uint16_t total = 0, free = 0, nextHandle = 1;
        std::map<std::uint16_t, std::vector<std::shared_ptr<const Page>>> handles;
        std::array<Mapping, 4> mapped{};
    };
    // `previous` (may be null): pages equal to its pages at the same place are shared with it.
    State state(const State* previous = nullptr) const;
    void setState(const State& state);

private:
    using Pages = std::vector<std::unique_ptr<Page>>;

    std::uint8_t allocate(EmmRegs& r);
    std::uint8_t deallocate(EmmRegs& r);
    std::uint8_t mapMultiple(EmmRegs& r);
    void unmapPhysical(int physical);

    Seg frame_;
    std::uint16_t total_;
    std::uint16_t free_;
    std::map<std::uint16_t, Pages> handles_;
    std::array<Mapping, 4> mapped_{};
    std::uint16_t nextHandle_ = 1;
};

}  // namespace platform
