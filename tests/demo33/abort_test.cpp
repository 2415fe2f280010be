#include <gtest/gtest.h>

#include "scenes/scene_fixture.h"

namespace {

using scenetest::SceneFixture;

const std::string kClosing = platform::cp437ToUtf8(demo33::kClosingLine) + "\n";

// The whole show on scripted music (every row of positions 0..28, one refresh each), with
// `atRefresh` called from every refresh; returns the exit code.
int runScripted(SceneFixture& fx, std::function<void(platform::Machine&, const platform::mpInformation&)> atRefresh) {
    fx.machine.midas.loader = [](const std::filesystem::path&, bool) {
        return std::make_unique<platform::ScriptedMusic>(platform::ScriptedMusic::rows(0, 28));
    };
    fx.machine.onRefresh = std::move(atRefresh);
    return fx.show.run({"nosound"});
}

// What both endings leave behind: text mode, the keyboard vector given back, expanded memory
// released, the music stopped, the buffers gone, and the closing line after the dots.
void expectCleanEnding(SceneFixture& fx) {
    EXPECT_EQ(fx.machine.vga.biosMode(), 0x03);
    EXPECT_FALSE(fx.show.keyintInstalled);
    EXPECT_FALSE(static_cast<bool>(fx.machine.keys.vector));
    EXPECT_EQ(fx.machine.emm.freePages(), 256);
    EXPECT_FALSE(fx.machine.midas.playing());
    EXPECT_FALSE(static_cast<bool>(fx.show.vs));
    EXPECT_EQ(fx.console.str(), std::string(16, '.') + "\n" + kClosing);
}

TEST(AbortPath, EscHeldInASceneEndsTheShowWithinOneFrame) {
    SceneFixture fx;
    std::size_t pressedAt = 0;
    std::string sceneAtPress;
    const int code = runScripted(fx, [&](platform::Machine& m, const platform::mpInformation& info) {
        if (pressedAt == 0 && info.pos == 11 && info.row == 20) {  // inside trangi
            m.keys.pushKey(1, true);                               // Esc down, and held
            pressedAt = m.refreshCount;
            sceneAtPress = m.scene;
        }
    });
    EXPECT_EQ(code, 0) << fx.errors.str();
    expectCleanEnding(fx);
    EXPECT_EQ(sceneAtPress, "trangi");
    EXPECT_EQ(fx.machine.scene, "trangi");
    // The key arrives with this refresh; the scene's next Esc test, one frame later at most, sees it.
    EXPECT_LE(fx.machine.refreshCount, pressedAt + 2);
}

TEST(AbortPath, QuitDuringTheFirstScenesWaitIsTakenAtTheNextRefresh) {
    SceneFixture fx;
    std::size_t askedAt = 0;
    const int code = runScripted(fx, [&](platform::Machine& m, const platform::mpInformation& info) {
        if (askedAt == 0 && info.pos == 4 && info.row == 40) {  // alku waits for position 5 here
            m.quitRequested = true;
            askedAt = m.refreshCount;
        }
    });
    EXPECT_EQ(code, 0) << fx.errors.str();
    expectCleanEnding(fx);
    EXPECT_EQ(fx.machine.scene, "alku");
    EXPECT_EQ(fx.machine.refreshCount, askedAt + 1);  // left from inside that very refresh
}

TEST(AbortPath, NormalEndingLeavesTheSameState) {
    SceneFixture fx;
    EXPECT_EQ(runScripted(fx, nullptr), 0) << fx.errors.str();
    expectCleanEnding(fx);
    EXPECT_EQ(fx.machine.scene, "sorkki");
}

}  // namespace
