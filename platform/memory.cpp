#include "platform/memory.h"

#include <iterator>
#include <stdexcept>

namespace platform {

Seg Memory::allocate() {
    // The lowest free 64 KB slot below the video window at A000h; a released block's slot is
    // taken again, so a run that frees and allocates repeatedly never runs out.
    for (std::uint16_t word = kFirstBlock; word < kVideoSegment; word = static_cast<std::uint16_t>(word + 0x1000))
        if (!blocks_.count(word)) return place(word);
    throw std::runtime_error("out of conventional memory: all 64 KB blocks below A000h are in use");
}

void Memory::release(Seg s) {
    if (s) blocks_.erase(s.number());
}

Seg Memory::at(std::uint16_t segmentWord) const {
    auto it = blocks_.find(segmentWord);
    return it == blocks_.end() ? Seg{} : Seg{it->second.get(), segmentWord};
}

Seg Memory::place(std::uint16_t segmentWord) {
    auto& slot = blocks_[segmentWord];
    if (!slot) slot = std::make_unique<Segment>();
    return Seg{slot.get(), segmentWord};
}

Memory::Blocks Memory::blocks() const {
    Blocks copy;
    for (const auto& [word, block] : blocks_) copy[word] = *block;
    return copy;
}

void Memory::setBlocks(const Blocks& blocks) {
    for (auto it = blocks_.begin(); it != blocks_.end();)
        it = blocks.count(it->first) ? std::next(it) : blocks_.erase(it);
    for (const auto& [word, block] : blocks) *place(word).segment() = block;
}

}  // namespace platform
