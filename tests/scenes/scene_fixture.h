#pragma once
// A machine with a small fixture archive and scripted music, and a show whose buffers and
// expanded memory are set up, so a test can prepare a state, run one scene and inspect it.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/scripted_music.h"

namespace scenetest {

using Step = platform::ScriptedMusic::Step;

// Pixel o of fixture picture n, and component k of entry i of its palette / of palette record m.
std::uint8_t fixturePixel(int n, std::uint32_t o);
std::uint8_t fixturePictureColour(int n, int i, int k);
std::uint8_t fixturePaletteRecordColour(int m, int i, int k);

// Writes (once per test run) an archive of 22 fixture pictures and 22 palette records.
std::filesystem::path fixtureArchive();

class SceneFixture {
public:
    explicit SceneFixture(std::uint16_t emsPages = 256);

    std::ostringstream console, errors;
    platform::Machine machine;
    demo33::Show show;

    // Buffers allocated and cleared, every free page claimed, the 400-line mode set, the sine
    // tables built and the keyboard handler installed: the state the scenes run in.
    void startMachine();
    // Loads scripted music and starts it, as the first scene does.
    void playScript(std::vector<Step> steps);
    // Every row of positions first..last, `perRow` refreshes each.
    static std::vector<Step> rows(std::uint16_t first, std::uint16_t last, int perRow = 1);
    // Music refreshes so far (also valid after the abort path has freed the music).
    std::size_t refreshes() const { return static_cast<std::size_t>(machine.refreshCount); }

    // Holds Esc down (scan code 1) from the next refresh on.
    void pressEsc() { machine.keys.pushKey(1, true); }
};

}  // namespace scenetest
