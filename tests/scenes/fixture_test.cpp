/*
 * Plays scripted rows up to position 5 and checks the Esc test and refresh loop follows them to
 * position 5, after 5 × 64 + 1 refreshes.
 */
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

TEST(SceneFixture, ScriptedMusicIsFollowedToItsEnd) {
    scenetest::SceneFixture fx;
    fx.startMachine();
    fx.playScript(scenetest::SceneFixture::rows(0, 5));
    do {
        fx.show.escTest();
        fx.show.musicRefresh();
    } while (fx.show.info->pos < 5);
    EXPECT_EQ(fx.show.info->pos, 5);
    EXPECT_EQ(fx.refreshes(), 5u * 64 + 1);
}

}  // namespace
