#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/segment.h"

namespace {

using platform::Memory;
using platform::Seg;

TEST(Segment, NewBlockIsZeroAndOffsetsWrapAt64K) {
    Memory mem;
    Seg s = mem.allocate();
    EXPECT_TRUE(std::all_of(s.data(), s.data() + 65536, [](std::uint8_t b) { return b == 0; }));

    std::uint16_t off = 65535;
    s[off] = 7;
    off = static_cast<std::uint16_t>(off + 2);  // runs past the end
    s[off] = 9;
    EXPECT_EQ(s[1], 9);
    EXPECT_EQ(s[65535], 7);

    // A word at the last offset takes its high byte from offset 0.
    s.setWord(65535, 0xBEEF);
    EXPECT_EQ(s[65535], 0xEF);
    EXPECT_EQ(s[0], 0xBE);
    EXPECT_EQ(s.word(65535), 0xBEEF);
}

TEST(Memory, BlocksAreDistinctFoundByTheirWordAndReusedAfterRelease) {
    Memory mem;
    std::set<std::uint16_t> words;
    std::vector<Seg> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(mem.allocate());
        words.insert(blocks.back().number());
        EXPECT_EQ(mem.at(blocks.back().number()), blocks.back());
    }
    EXPECT_EQ(words.size(), 5u);
    EXPECT_LT(*words.rbegin(), 0xA000);

    blocks[0][100] = 1;
    EXPECT_EQ(blocks[1][100], 0);

    // Releasing and allocating again, as many times as a long test session does, never runs out;
    // the block that comes back is zero again.
    for (int round = 0; round < 50; ++round) {
        const std::uint16_t w = blocks[2].number();
        blocks[2][5] = 0x55;
        mem.release(blocks[2]);
        EXPECT_FALSE(mem.at(w));
        blocks[2] = mem.allocate();
        EXPECT_EQ(blocks[2][5], 0);
    }
}

TEST(Memory, RunsOutBelowTheVideoWindow) {
    Memory mem;
    for (int i = 0; i < 9; ++i) mem.allocate();  // 1000h..9000h
    EXPECT_THROW(mem.allocate(), std::runtime_error);
}

}  // namespace
