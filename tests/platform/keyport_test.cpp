#include "platform/keyport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyPort, DeliversEachQueuedByteThroughPort60WithOneInterruptEach) {
    platform::KeyPort port;
    std::vector<std::uint8_t> seen;
    port.vector = [&] { seen.push_back(port.in60()); };
    port.push(0x2A);
    port.pushKey(0x1D, true, true);   // right Ctrl down: E0 1D
    port.pushKey(0x1D, false, true);  // and up: E0 9D
    port.pushKey(0x01, true);
    EXPECT_TRUE(seen.empty());  // nothing arrives before the show's thread takes it
    port.deliverPending();
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x2A, 0xE0, 0x1D, 0xE0, 0x9D, 0x01}));
    EXPECT_EQ(port.in60(), 0x01);
    port.deliverPending();
    EXPECT_EQ(seen.size(), 6u);
}

TEST(KeyPort, WithoutAHandlerTheByteStillReachesThePort) {
    platform::KeyPort port;
    port.push(0x81);
    port.deliverPending();
    EXPECT_EQ(port.in60(), 0x81);
}

}  // namespace
