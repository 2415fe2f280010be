/*
 * Keeps the manager's books: each handle's pages, the four frame slots with the logical page each
 * shows, and the free and total counts. int67 dispatches on the exact AX and writes the status
 * into AH. Mapping copies the frame's bytes back into the page that leaves before copying the new
 * page in, so the frame holds the live copy of every mapped page. state and setState copy the
 * books out and back, sharing unchanged pages with an earlier state.
 */
#include "platform/ems.h"

#include <cstring>

namespace platform {

namespace {
constexpr std::uint8_t kOk = 0x00;
constexpr std::uint8_t kBadHandle = 0x83;
constexpr std::uint8_t kUndefinedFunction = 0x84;
constexpr std::uint8_t kTooFewTotal = 0x87;
constexpr std::uint8_t kTooFewFree = 0x88;
constexpr std::uint8_t kZeroPages = 0x89;
constexpr std::uint8_t kLogicalOutOfRange = 0x8A;
constexpr std::uint8_t kPhysicalOutOfRange = 0x8B;
constexpr std::uint8_t kUndefinedSubfunction = 0x8F;
}  // namespace

Emm::Emm(Memory& memory, std::uint16_t freePages)
    : frame_(memory.place(kFrameSegment)), total_(freePages), free_(freePages) {}

void Emm::int67(EmmRegs& r) {
    std::uint8_t status = kOk;
    switch (r.ax) {
        case 0x4100: r.bx = kFrameSegment; break;
        case 0x4200:
            r.bx = free_;
            r.dx = total_;
            break;
        case 0x4300: status = allocate(r); break;
        case 0x4500: status = deallocate(r); break;
        case 0x5000: status = mapMultiple(r); break;
        // Any other AX gets 84h, including other subfunctions of 41h to 45h such as 0x4101. AH 50h
        // with a nonzero AL gets 8Fh.
        default: status = (r.ax >> 8) == 0x50 ? kUndefinedSubfunction : kUndefinedFunction; break;
    }
    // Keeps AL of the call: a failed 0x4300 with status 88h leaves AX = 0x8800.
    r.ax = static_cast<std::uint16_t>((status << 8) | (r.ax & 0xFF));
}

std::uint8_t Emm::allocate(EmmRegs& r) {
    const std::uint16_t count = r.bx;
    if (count == 0) return kZeroPages;
    // The total is checked first, so a request above the whole pool reports 87h even when it also
    // exceeds the free count.
    if (count > total_) return kTooFewTotal;
    if (count > free_) return kTooFewFree;
    // Handle numbers count up from 1 and are not reused after a deallocation. New pages start
    // null, meaning all zero.
    const std::uint16_t handle = nextHandle_++;
    handles_[handle].resize(count);
    free_ = static_cast<std::uint16_t>(free_ - count);
    r.dx = handle;
    return kOk;
}

std::uint8_t Emm::deallocate(EmmRegs& r) {
    auto it = handles_.find(r.dx);
    if (it == handles_.end()) return kBadHandle;
    // Clears the slots showing this handle without copying the frame back, since its pages are
    // about to go. The frame's bytes stay as they were.
    for (auto& m : mapped_)
        if (m.used && m.handle == r.dx) m = Mapping{};
    free_ = static_cast<std::uint16_t>(free_ + it->second.size());
    handles_.erase(it);
    return kOk;
}

void Emm::unmapPhysical(int physical) {
    Mapping& m = mapped_[physical];
    if (!m.used) return;
    auto it = handles_.find(m.handle);
    // A slot whose handle is gone, or whose page lies beyond the handle, is not copied back.
    if (it != handles_.end() && m.logical < it->second.size()) {
        auto& page = it->second[m.logical];
        if (!page) page = std::make_unique<Page>();
        std::memcpy(page->data(), frame_.data() + physical * kPageSize, kPageSize);
    }
    m = Mapping{};
}

std::uint8_t Emm::mapMultiple(EmmRegs& r) {
    auto it = handles_.find(r.dx);
    if (it == handles_.end()) return kBadHandle;
    // The caller's array holds dssiEntries records; a count beyond it names pages that were
    // never given, which the manager treats as physical pages out of range.
    if (r.cx > r.dssiEntries) return kPhysicalOutOfRange;
    std::vector<EmmMapEntry> entries(r.cx);
    if (r.cx) std::memcpy(entries.data(), r.dssi, r.cx * sizeof(EmmMapEntry));
    // Check the whole request first: a failing call changes no mapping.
    for (const auto& e : entries) {
        if (e.physical > 3) return kPhysicalOutOfRange;
        if (e.logical >= it->second.size()) return kLogicalOutOfRange;
    }
    // Every target slot is saved before any is filled, so a page moving from one slot to another
    // within the same request carries the bytes last written through the frame. If two entries
    // name the same slot, the later one decides what it shows.
    for (const auto& e : entries) unmapPhysical(e.physical);
    for (const auto& e : entries) {
        std::uint8_t* window = frame_.data() + e.physical * kPageSize;
        const auto& page = it->second[e.logical];
        if (page)
            std::memcpy(window, page->data(), kPageSize);
        else
            std::memset(window, 0, kPageSize);
        mapped_[e.physical] = Mapping{true, r.dx, e.logical};
    }
    return kOk;
}

Emm::State Emm::state(const State* previous) const {
    State s;
    s.total = total_;
    s.free = free_;
    s.nextHandle = nextHandle_;
    s.mapped = mapped_;
    for (const auto& [handle, pages] : handles_) {
        auto& kept = s.handles[handle];
        const decltype(State::handles)::mapped_type* before = nullptr;
        if (previous)
            if (auto it = previous->handles.find(handle); it != previous->handles.end()) before = &it->second;
        kept.reserve(pages.size());
        for (std::size_t n = 0; n < pages.size(); ++n) {
            if (!pages[n]) {
                kept.emplace_back();
            } else if (before && n < before->size() && (*before)[n] && *(*before)[n] == *pages[n]) {
                kept.push_back((*before)[n]);
            } else {
                kept.push_back(std::make_shared<const Page>(*pages[n]));
            }
        }
    }
    return s;
}

void Emm::setState(const State& s) {
    total_ = s.total;
    free_ = s.free;
    nextHandle_ = s.nextHandle;
    mapped_ = s.mapped;
    handles_.clear();
    for (const auto& [handle, pages] : s.handles) {
        auto& mine = handles_[handle];
        mine.reserve(pages.size());
        // Each page gets its own copy, so writing through the restored manager leaves the state's
        // shared pages unchanged.
        for (const auto& page : pages) mine.push_back(page ? std::make_unique<Page>(*page) : nullptr);
    }
}

}  // namespace platform
