#include "platform/memory.h"

#include <stdexcept>

namespace platform {

Seg Memory::allocate() {
    while (blocks_.count(next_)) next_ = static_cast<std::uint16_t>(next_ + 0x1000);
    if (next_ >= 0xA000) throw std::runtime_error("out of conventional memory");
    std::uint16_t word = next_;
    next_ = static_cast<std::uint16_t>(next_ + 0x1000);
    return place(word);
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

}  // namespace platform
