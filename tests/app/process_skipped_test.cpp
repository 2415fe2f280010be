// On Windows the process tests (process_test.cpp) are not built: they start the program with
// fork and exec, send it POSIX signals and drop root. The same table of bad data files and bad
// options runs there against the native program and under Wine, compared line for line, in
// scripts/test-windows.sh.
#include <gtest/gtest.h>

TEST(Process, SkippedOnWindows) {
    GTEST_SKIP() << "the process tests need fork, exec and POSIX signals; scripts/test-windows.sh compares the "
                    "program's messages and exit codes under Wine with the native ones instead";
}
