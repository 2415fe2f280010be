#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "unit_fixture.h"

namespace {

// Feeds raw scan-code bytes as the keyboard controller would deliver them.
void feed(vektest::Unit& u, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) u.machine.keys.push(b);
    u.machine.keys.deliverPending();
}

TEST(Keyboard, KeyTableFollowsMakeAndBreakCodes) {
    vektest::Unit u;
    u.v.setkeyint();
    feed(u, {0x01});
    EXPECT_EQ(u.v.key[1], 0x80);
    feed(u, {0x1E, 0x9E});  // A down and up
    EXPECT_EQ(u.v.key[0x1E], 0);
    EXPECT_EQ(u.v.key[1], 0x80);
    feed(u, {0x81});
    EXPECT_EQ(u.v.key[1], 0);

    // Each byte counts alike: E0h is a break of 60h, and the code after it updates the entry of
    // the key without the prefix (right Ctrl is entry 1Dh).
    u.v.key[0x60] = 0x80;
    feed(u, {0xE0, 0x1D});
    EXPECT_EQ(u.v.key[0x60], 0);
    EXPECT_EQ(u.v.key[0x1D], 0x80);
    feed(u, {0xE0, 0x9D});
    EXPECT_EQ(u.v.key[0x1D], 0);
    // Pause: E1 1D 45 E1 9D C5 leaves Ctrl and NumLock up and clears entry 61h.
    u.v.key[0x61] = 0x80;
    feed(u, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    EXPECT_EQ(u.v.key[0x61], 0);
    EXPECT_EQ(u.v.key[0x1D], 0);
    EXPECT_EQ(u.v.key[0x45], 0);

    // Every interrupt acknowledges the keyboard (bit 7 of port 61h pulsed) and the controller.
    EXPECT_EQ(u.machine.keys.in61() & 0x80, 0);
    EXPECT_EQ(u.machine.keys.eoiCount(), 14);
}

TEST(Keyboard, EsciLooksOnlyAtTheLastByte) {
    vektest::Unit u;
    EXPECT_FALSE(u.v.esci());
    u.v.setkeyint();
    feed(u, {0x01});
    EXPECT_TRUE(u.v.esci());
    feed(u, {0x81});
    EXPECT_FALSE(u.v.esci());
    feed(u, {0x01, 0x1E});  // Esc held, another key pressed since
    EXPECT_FALSE(u.v.esci());
    EXPECT_NE(u.v.key[1], 0);
    feed(u, {0x01, 0x9E, 0x01});
    EXPECT_TRUE(u.v.esci());

    // esci reads the port even without the handler.
    u.v.resetkeyint();
    u.v.key.fill(0);
    feed(u, {0x01});
    EXPECT_TRUE(u.v.esci());
    EXPECT_EQ(u.v.key[1], 0);
}

TEST(Keyboard, InstallTwiceKeepsTheFirstSavedVector) {
    vektest::Unit u;
    int biosCalls = 0;
    u.machine.keys.vector = [&] { ++biosCalls; };

    u.v.resetkeyint();  // not installed: nothing changes
    feed(u, {0x10});
    EXPECT_EQ(biosCalls, 1);

    u.v.setkeyint();
    feed(u, {0x01});
    u.v.setkeyint();  // clears the table, does not save its own handler as the previous one
    EXPECT_EQ(u.v.key[1], 0);
    feed(u, {0x02});
    EXPECT_EQ(u.v.key[2], 0x80);
    EXPECT_EQ(biosCalls, 1);

    u.v.resetkeyint();
    feed(u, {0x03});
    EXPECT_EQ(biosCalls, 2);  // the handler that was there before the first setkeyint
    EXPECT_EQ(u.v.key[3], 0);
    u.v.resetkeyint();
    feed(u, {0x04});
    EXPECT_EQ(biosCalls, 3);
}

TEST(Keyboard, UnitGoneLeavesThePreviousVector) {
    platform::Machine m;
    int biosCalls = 0;
    m.keys.vector = [&] { ++biosCalls; };
    {
        vekunit::Vekunit v(m);
        v.setkeyint();
    }
    m.keys.push(0x01);
    m.keys.deliverPending();
    EXPECT_EQ(biosCalls, 1);
}

TEST(Keyboard, ToAsciiz) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(vekunit::Vekunit::toASCIIZ(buf, ""), buf);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    vekunit::Vekunit::toASCIIZ(buf, "piisli.s3m");
    EXPECT_STREQ(buf, "piisli.s3m");
}

}  // namespace
