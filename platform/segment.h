#pragma once
// A 64 KB memory segment and the 16-bit "segment word" that names it.
//
// The show addresses every buffer through a segment and a 16-bit offset. Offsets wrap at
// 65,536 because their type does: Seg's accessors take uint16_t, so offset arithmetic that
// runs past the end lands at the start of the same buffer, as on the original machine.
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

struct Segment {
    static constexpr std::size_t kSize = 65536;
    std::array<std::uint8_t, kSize> bytes{};  // all zero when created
};

// A handle to a segment: what the show keeps in its segment words (vs, vs2, ..., emmpage).
class Seg {
public:
    constexpr Seg() = default;
    constexpr Seg(Segment* s, std::uint16_t number) : s_(s), number_(number) {}

    std::uint8_t& operator[](std::uint16_t off) const { return s_->bytes[off]; }

    // Little-endian word at off and off + 1 (the high byte wraps to offset 0 at 65,535).
    std::uint16_t word(std::uint16_t off) const {
        return static_cast<std::uint16_t>(s_->bytes[off] | (s_->bytes[static_cast<std::uint16_t>(off + 1)] << 8));
    }
    void setWord(std::uint16_t off, std::uint16_t v) const {
        s_->bytes[off] = static_cast<std::uint8_t>(v);
        s_->bytes[static_cast<std::uint16_t>(off + 1)] = static_cast<std::uint8_t>(v >> 8);
    }

    std::uint8_t* data() const { return s_->bytes.data(); }
    Segment* segment() const { return s_; }
    std::uint16_t number() const { return number_; }  // the segment word, e.g. 0x2000
    explicit operator bool() const { return s_ != nullptr; }
    friend bool operator==(const Seg& a, const Seg& b) { return a.s_ == b.s_; }

private:
    Segment* s_ = nullptr;
    std::uint16_t number_ = 0;
};

}  // namespace platform
