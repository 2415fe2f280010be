/*
 * Checks that text written in code page 437 reaches a UTF-8 stream translated, with a DOS line end
 * turned into a single newline, and that Console::write returns false once its stream has failed.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::cp437ToUtf8;

TEST(Console, TranslatesCodePage437ToUtf8) {
    struct Case {
        const char* cp437;
        const char* utf8;
    };
    const Case cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9"},
        {"\x84\x8E\x94\x99\x81", "äÄöÖü"},
        {"\xDA\xC4\xBF\xB3\xC0\xD9", "┌─┐│└┘"},
        {"\xB0\xDB\xE1\xE3\xF8\xFE\xFF", "░█ßπ°■\u00A0"},
        {"a\r\nb", "a\nb"},  // a DOS line end is one newline
    };
    // The code-page string itself is the failure message, so a mismatch shows which case went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8) << c.cp437;
}

TEST(Console, ClosingLineReadsRightOnAUtf8Terminal) {
    std::ostringstream out;
    platform::Console console(out);
    EXPECT_TRUE(
        console.write("  a-pi-na ja ko-ril-la k\x84veliv\x84t torilla, apinalla o isompi kalu ku vunolla. \r\n"));
    EXPECT_EQ(out.str(), "  a-pi-na ja ko-ril-la kävelivät torilla, apinalla o isompi kalu ku vunolla. \n");
}

TEST(Console, ReportsAFailedWrite) {
    std::ostringstream out;
    // badbit is set before the Console is built, so the very first write meets an already failed
    // stream.
    out.setstate(std::ios::badbit);
    platform::Console console(out);
    EXPECT_FALSE(console.write("."));
}

}  // namespace
