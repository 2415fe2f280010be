// On Windows the GPU renderer's tests are not built: they start an Xvfb server of their own with
// fork and exec. The renderer's code is the same on every system and is compiled there all the same.
#include <gtest/gtest.h>

TEST(GlRenderer, SkippedOnWindows) {
    GTEST_SKIP() << "the GPU renderer is tested on Linux under Xvfb with Mesa's software OpenGL";
}
