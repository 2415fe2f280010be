#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

TEST(SceneFixture, PlaceholderSceneFollowsScriptToItsEnd) {
    scenetest::SceneFixture fx;
    fx.startMachine();
    fx.playScript(scenetest::SceneFixture::rows(0, 5));
    fx.show.placeholderScene(5);
    EXPECT_EQ(fx.show.info->pos, 5);
    EXPECT_EQ(fx.refreshes(), 5u * 64 + 1);
}

}  // namespace
