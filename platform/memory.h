#pragma once
// Conventional memory as the show sees it: whole 64 KB segments named by segment words.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/segment.h"

namespace platform {

class Memory {
public:
    // A new zeroed 64 KB block (the show asks for 65,535 bytes; rounded up it is a segment).
    Seg allocate();
    void release(Seg s);
    // The segment with the given segment word; an empty Seg if none is there.
    Seg at(std::uint16_t segmentWord) const;
    // Places a block at a fixed segment word (used for the expanded-memory page frame).
    Seg place(std::uint16_t segmentWord);

private:
    std::map<std::uint16_t, std::unique_ptr<Segment>> blocks_;
    std::uint16_t next_ = 0x1000;
};

}  // namespace platform
