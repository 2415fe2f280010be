#pragma once
// Conventional memory as the show sees it: whole 64 KB segments named by segment words.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/segment.h"

namespace platform {

class Memory {
public:
    // A new zeroed 64 KB block (the show asks for 65,535 bytes; rounded up it is a segment),
    // at the lowest free segment word of 1000h, 2000h, ..., 9000h.
    Seg allocate();
    void release(Seg s);
    // The segment with the given segment word; an empty Seg if none is there.
    Seg at(std::uint16_t segmentWord) const;
    // Places a block at a fixed segment word (used for the expanded-memory page frame).
    Seg place(std::uint16_t segmentWord);

    // Every block by its segment word, as a value (a snapshot of the machine), and every block set
    // back to it: blocks kept keep their place (and the Seg handles to them stay good), blocks not
    // in `blocks` go.
    using Blocks = std::map<std::uint16_t, Segment>;
    Blocks blocks() const;
    void setBlocks(const Blocks& blocks);

private:
    static constexpr std::uint16_t kFirstBlock = 0x1000;
    static constexpr std::uint16_t kVideoSegment = 0xA000;
    std::map<std::uint16_t, std::unique_ptr<Segment>> blocks_;
};

}  // namespace platform
