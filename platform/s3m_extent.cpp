/*
 * Walks a Scream Tracker 3 module's header tables to find how far into the file each part reaches,
 * and counts the instruments and patterns that would lose data if the file is shorter than that.
 * Reader gives bounds-checked little-endian reads that yield 0 past the end, so a cut file never
 * faults. s3mExtent reads the three counts at 0x20 to 0x24, then the instrument and pattern
 * pointer tables, and raises `needed` to the furthest end it sees. patternEnd follows the packed
 * rows the way a player does, and describeLoss turns the counts into a sentence.
 */
#include "platform/s3m_extent.h"

#include <algorithm>

namespace platform {

namespace {

// The fixed layout (little-endian throughout; "parapointers" are offsets divided by 16).
constexpr std::uint64_t kHeaderBytes = 0x60;      // the file header; the order list follows
constexpr std::uint64_t kSampleHeaderBytes = 80;  // one per instrument
constexpr std::uint64_t kPanningTableBytes = 32;  // present when byte 0x35 says so
constexpr std::uint8_t kPanningTableFollows = 252;
constexpr std::uint8_t kSampled = 1;     // instrument type: a PCM sample
constexpr std::uint8_t kAdpcm = 4;       // packing: 16 bytes of table, then 4 bits a frame
constexpr std::uint8_t kStereo = 2;      // sample flags
constexpr std::uint8_t kSixteenBit = 4;  // sample flags
constexpr int kRows = 64;

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint64_t size() const { return bytes_.size(); }
    // The check is written as n <= size() - at, after at <= size() holds, so a huge at or n cannot
    // overflow a sum.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= size() && n <= size() - at; }
    // A byte past the end reads as 0, so a multi-byte value that straddles the end comes back
    // partly or wholly zero.
    std::uint32_t u8(std::uint64_t at) const { return has(at, 1) ? bytes_[at] : 0; }
    std::uint32_t u16(std::uint64_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | u16(at + 2) << 16; }

private:
    const std::vector<std::uint8_t>& bytes_;
};

// Where the packed rows of a pattern at `at` end, read as the player reads them (the length word
// in front is not trusted: players ignore it), or past the end of the file when they run out.
std::uint64_t patternEnd(const Reader& r, std::uint64_t at) {
    std::uint64_t p = at + 2;
    for (int row = 0; row < kRows;) {
        // Running out of bytes before the 64th row returns a position beyond the file, so the
        // caller counts the pattern as damaged and `needed` exceeds size.
        if (!r.has(p, 1)) return std::max(p, r.size()) + 1;
        const std::uint32_t what = r.u8(p++);
        if (what == 0) {
            ++row;
            continue;
        }
        // Each set flag bit adds bytes to skip: 0x20 adds two, 0x40 one and 0x80 two. The low bits
        // add nothing, so 0xE1 skips 5 bytes.
        p += (what & 0x20 ? 2 : 0) + (what & 0x40 ? 1 : 0) + (what & 0x80 ? 2 : 0);
    }
    return p;
}

std::string count(int n, int of, const std::string& what) {
    return std::to_string(n) + " of " + std::to_string(of) + " " + what;
}

}  // namespace

S3mExtent s3mExtent(const std::vector<std::uint8_t>& bytes) {
    const Reader r(bytes);
    S3mExtent e;
    e.size = r.size();
    const std::uint64_t orders = r.u16(0x20), instruments = r.u16(0x22), patterns = r.u16(0x24);
    // The order list has one byte per entry right after the 0x60-byte header, and the two tables
    // of 2-byte parapointers follow it. With 10 orders and 3 instruments, the instrument table is
    // at 0x6A and the pattern table at 0x70.
    const std::uint64_t instrumentTable = kHeaderBytes + orders, patternTable = instrumentTable + 2 * instruments;
    e.needed = patternTable + 2 * patterns + (r.u8(0x35) == kPanningTableFollows ? kPanningTableBytes : 0);

    for (std::uint64_t i = 0; i < instruments; ++i) {
        const std::uint64_t pointer = r.u16(instrumentTable + 2 * i);
        // When the pointer entry itself lies past the end, the instrument counts as silent, and
        // atLeast records that its data could reach beyond `needed`.
        if (!r.has(instrumentTable + 2 * i, 2)) {
            ++e.instruments, ++e.silent;
            e.atLeast = true;
            continue;
        }
        // A zero pointer is skipped and is not counted among the instruments.
        if (pointer == 0) continue;
        const std::uint64_t header = pointer * 16;
        e.needed = std::max(e.needed, header + kSampleHeaderBytes);
        if (!r.has(header, kSampleHeaderBytes)) {
            ++e.instruments, ++e.silent;
            e.atLeast = true;
            continue;
        }
        const std::uint64_t frames = r.u32(header + 0x10);
        if (r.u8(header) != kSampled || frames == 0) continue;
        const std::uint32_t flags = r.u8(header + 0x1F);
        // ADPCM takes a 16-byte table and then a nibble per frame, rounded up, so 5 frames take 16
        // + 3 = 19 bytes. Otherwise 16-bit doubles the frame size and stereo doubles it again:
        // 1000 16-bit stereo frames take 4000 bytes.
        const std::uint64_t dataBytes = r.u8(header + 0x1E) == kAdpcm
                                            ? 16 + (frames + 1) / 2
                                            : frames * (flags & kSixteenBit ? 2 : 1) * (flags & kStereo ? 2 : 1);
        // The data parapointer is 24 bits, with its high byte at 0x0D and its low word at 0x0E;
        // times 16 it gives the byte offset.
        const std::uint64_t data = (r.u8(header + 0x0D) << 16 | r.u16(header + 0x0E)) * std::uint64_t{16};
        e.needed = std::max(e.needed, data + dataBytes);
        ++e.instruments;
        // Data that starts at or past the end has no byte left and makes the instrument silent;
        // data that starts inside the file but is not wholly there makes it clipped.
        if (data >= e.size)
            ++e.silent;
        else if (!r.has(data, dataBytes))
            ++e.clipped;
    }

    for (std::uint64_t i = 0; i < patterns; ++i) {
        const std::uint64_t pointer = r.u16(patternTable + 2 * i);
        // A readable zero entry is a pattern that is not stored. An unreadable entry is still
        // counted, and is treated as reaching past the end.
        if (r.has(patternTable + 2 * i, 2) && pointer == 0) continue;
        ++e.patterns;
        const std::uint64_t end = r.has(patternTable + 2 * i, 2) ? patternEnd(r, pointer * 16) : e.size + 1;
        e.needed = std::max(e.needed, end);
        if (end > e.size) ++e.damaged;
    }
    return e;
}

// Silent and clipped counts join into one part when both occur. With no loss counted at all, the
// text says only that the tables are incomplete.
std::string describeLoss(const S3mExtent& e) {
    std::string loss;
    const auto add = [&loss](const std::string& part) { loss += (loss.empty() ? "" : ", ") + part; };
    if (e.silent > 0)
        add(count(e.silent, e.instruments, "instruments will be silent") +
            (e.clipped > 0 ? " and " + std::to_string(e.clipped) + " cut off" : ""));
    else if (e.clipped > 0)
        add(count(e.clipped, e.instruments, "instruments will be cut off"));
    if (e.damaged > 0) add(count(e.damaged, e.patterns, "patterns will lose notes"));
    return loss.empty() ? "its tables are incomplete" : loss;
}

}  // namespace platform
