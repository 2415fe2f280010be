/*
 * Tests the show's start-up and whole run against the fixture archive. `startup` preloads the
 * expanded-memory banks and screen buffers, and these tests check them byte by byte. Start-up also
 * picks the silent device from the first argument. `buildSineTables` fills two small signed
 * tables. The end-to-end runs drive `run` with a real module under a deterministic clock, record a
 * trace and compare two runs. Each test installs its music loader on the fixture's machine before
 * the show starts, because the show asks the loader for its music object.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "demo33/facts.h"
#include "demo33/tiny_s3m.h"
#include "platform/openmpt_music.h"
#include "scenes/scene_fixture.h"

namespace {

using scenetest::fixturePixel;
using scenetest::SceneFixture;

// The closing line is converted from code page 437 to UTF-8, as the console holds it after the row
// of dots.
const std::string kClosing = platform::cp437ToUtf8(demo33::kClosingLine) + "\n";

// Scripted music that also remembers whether the kit asked for the silent device.
void scriptedMusic(SceneFixture& fx, std::vector<scenetest::Step> steps, bool* silentSeen = nullptr) {
    // The steps are moved into the loader, and each call builds a fresh ScriptedMusic from its own
    // copy. A null `silentSeen` means the caller only wants the music.
    fx.machine.midas.loader = [steps = std::move(steps), silentSeen](const std::filesystem::path&, bool silent) {
        if (silentSeen) *silentSeen = silent;
        return std::make_unique<platform::ScriptedMusic>(steps);
    };
}

// Only `startup` runs here, not the show, so nothing has yet been drawn or freed.
TEST(Driver, PreloadingFillsBanksAndBuffers) {
    SceneFixture fx;
    scriptedMusic(fx, {});
    const auto dacBefore = fx.machine.dac.table();
    fx.show.startup({"nosound"});
    auto& show = fx.show;

    // Sixteen dots with no newline: the newline and closing line are written only when the show
    // ends.
    EXPECT_EQ(fx.console.str(), std::string(16, '.'));
    EXPECT_EQ(fx.machine.dac.table(), dacBefore);  // every load skips the palette
    // The four work buffers are checked over all 65536 offsets, while vs5 holds picture 14 only in
    // its first 64000 bytes.
    for (platform::Seg s : {show.vs, show.vs2, show.vs3, show.vs4})
        for (std::uint32_t o = 0; o < 65536; ++o) ASSERT_EQ(s[static_cast<std::uint16_t>(o)], 0) << o;
    for (std::uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(show.vs5[static_cast<std::uint16_t>(o)], fixturePixel(14, o));

    // Bank 15 is left mapped.
    EXPECT_EQ(show.emmpage[0], fixturePixel(7, 0));
    EXPECT_EQ(show.emmpage[63999], fixturePixel(7, 63999));

    // What each bank should hold, byte by byte.
    auto picture = [](int n) { return [n](std::uint32_t o) { return fixturePixel(n, o); }; };
    // Most banks hold one picture. Banks 7, 8 and 10 interleave two. In bank 7, each offset with o
    // % 3 == 1 repeats picture 17's byte from the offset before, and every other offset takes
    // picture 6. Banks 8 and 10 alternate between their two pictures on odd and even offsets.
    const struct {
        std::uint8_t bank;
        std::function<std::uint8_t(std::uint32_t)> byte;
    } banks[] = {
        {3, picture(4)},
        {4, picture(11)},
        {5, picture(15)},
        {6, picture(9)},
        {9, picture(18)},
        {11, picture(21)},
        {13, picture(20)},
        {14, picture(8)},
        {15, picture(7)},
        {7, [](std::uint32_t o) { return o % 3 == 1 ? fixturePixel(17, o - 1) : fixturePixel(6, o); }},
        {8, [](std::uint32_t o) { return o % 2 == 1 ? fixturePixel(17, o) : fixturePixel(16, o); }},
        {10, [](std::uint32_t o) { return o % 2 == 1 ? fixturePixel(6, o) : fixturePixel(19, o); }},
    };
    // `emspage` maps a bank into the `emmpage` window, so each bank is read back through the same
    // 64000-byte view.
    for (const auto& b : banks) {
        show.emspage(b.bank);
        for (std::uint32_t o = 0; o < 64000; ++o)
            ASSERT_EQ(show.emmpage[static_cast<std::uint16_t>(o)], b.byte(o))
                << "bank " << int(b.bank) << " byte " << o;
    }

    // The noise banks follow the generator from seed 0: bank 2 first, then bank 12.
    std::uint32_t seed = 0;
    // Each draw first advances the seed, then keeps the high 32 bits of seed * n, giving a value
    // from 0 to n-1. With n = 16, bank 2's bytes fall in 224..239; with n = 5, bank 12's fall in
    // 240..244. The seed is not reset between banks, so bank 2 must be checked before bank 12.
    auto random = [&seed](std::uint32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{seed} * n) >> 32);
    };
    show.emspage(2);
    for (std::uint32_t o = 0; o < 64000; ++o)
        ASSERT_EQ(show.emmpage[static_cast<std::uint16_t>(o)], random(16) + 224) << "bank 2 byte " << o;
    show.emspage(12);
    for (std::uint32_t o = 0; o < 64000; ++o)
        ASSERT_EQ(show.emmpage[static_cast<std::uint16_t>(o)], random(5) + 240) << "bank 12 byte " << o;
}

// Only an exact, case-sensitive match of the first argument with "nosound" selects it. Extra
// arguments after it are ignored, and a match in any later place does not count.
TEST(Driver, OnlyTheExactFirstParameterSelectsTheSilentDevice) {
    const struct {
        std::vector<std::string> args;
        bool silent;
    } cases[] = {
        {{"nosound"}, true},  {{"nosound", "extra"}, true}, {{}, false},
        {{"NOSOUND"}, false}, {{"Nosound"}, false},         {{"nosound2"}, false},
        {{"nosoun"}, false},  {{"x", "nosound"}, false},    {{" nosound"}, false},
    };
    for (const auto& c : cases) {
        SceneFixture fx;
        // Starting from the opposite answer makes the check fail if the loader is never called.
        bool silent = !c.silent;
        scriptedMusic(fx, {}, &silent);
        fx.show.startup(c.args);
        EXPECT_EQ(silent, c.silent) << ::testing::PrintToString(c.args);
        // The device number is 4 when silent and stays -1 otherwise.
        EXPECT_EQ(fx.machine.midas.midasSDNumber, c.silent ? 4 : -1) << ::testing::PrintToString(c.args);
    }
}

// The checks are spot ranges of the two tables. The loop counter `i` is left at 255 once they are
// built.
TEST(Driver, SineTables) {
    SceneFixture fx;
    fx.show.buildSineTables();
    const auto& sini = fx.show.sini;
    const auto& cosi = fx.show.cosi;
    auto range = [](const std::array<std::int8_t, 256>& t, int from, int to, int v) {
        for (int n = from; n <= to; ++n)
            if (t[n] != v) return ::testing::AssertionFailure() << "entry " << n << " is " << int(t[n]);
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(range(sini, 0, 5, 0));
    EXPECT_TRUE(range(sini, 6, 6, 1));
    EXPECT_TRUE(range(sini, 43, 83, 7));
    EXPECT_TRUE(range(sini, 121, 130, 0));
    EXPECT_TRUE(range(sini, 131, 131, -1));
    EXPECT_TRUE(range(sini, 169, 208, -7));
    EXPECT_TRUE(range(sini, 247, 255, 0));
    EXPECT_TRUE(range(cosi, 0, 10, 0));
    EXPECT_TRUE(range(cosi, 11, 11, -1));
    EXPECT_TRUE(range(cosi, 34, 89, -3));
    EXPECT_TRUE(range(cosi, 113, 132, 0));
    EXPECT_TRUE(range(cosi, 133, 133, 1));
    EXPECT_TRUE(range(cosi, 200, 200, 3));
    EXPECT_TRUE(range(cosi, 235, 254, 0));
    EXPECT_TRUE(range(cosi, 255, 255, -1));
    EXPECT_EQ(fx.show.i, 255);
}

// The whole show, deterministic, on the fixture archive and a small real module whose rows last
// about one refresh (3 ticks at tempo 255). Returns the exit code; fills the console and trace.
struct WholeShow {
    // Stays -1 if `run` never returns normally.
    int code = -1;
    std::string console, errors, trace;
    std::vector<std::string> scenes;  // the scene of each refresh, in order, without repeats
};

// The module file is written first and given as the override for the module name, so the show
// opens it. The loader wraps it in DeterministicMusic at 35 refreshes per second, checked against
// the final position.
WholeShow runWholeShow(const std::string& traceName) {
    tinys3m::Module music = tinys3m::straight(30);
    music.speed = 3;
    music.tempo = 255;
    const auto module = music.write("demo33_driver_e2e.s3m");
    const auto tracePath = std::filesystem::temp_directory_path() / traceName;

    SceneFixture fx;
    fx.machine.files.setOverride(demo33::kModuleName, module);
    fx.machine.midas.loader = [](const std::filesystem::path& file, bool) {
        return std::make_unique<platform::DeterministicMusic>(platform::loadCheckedModule(file, demo33::kFinalPosition),
                                                              35, demo33::kSampleRate);
    };
    WholeShow out;
    // A scene is appended only when it differs from the last one, so consecutive refreshes in one
    // scene collapse to a single entry.
    fx.machine.onRefresh = [&out](platform::Machine& m, const platform::mpInformation&) {
        if (out.scenes.empty() || out.scenes.back() != m.scene) out.scenes.push_back(m.scene);
    };
    // The trace must be opened before `startTrace`, and it is closed before it is read back, so
    // every line is on disk.
    platform::TraceWriter trace;
    EXPECT_TRUE(trace.open(tracePath.string()));
    fx.machine.startTrace(trace, 35, "deterministic clock", demo33::kArchiveName, demo33::kModuleName);
    out.code = fx.show.run({"nosound"});
    trace.close();
    out.console = fx.console.str();
    out.errors = fx.errors.str();
    {
        std::ifstream in(tracePath);
        out.trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The trace and module files are removed so a later run starts from nothing.
    std::filesystem::remove(tracePath);
    std::filesystem::remove(module);
    return out;
}

TEST(Driver, WholeShowDeterministicIsRepeatable) {
    const WholeShow first = runWholeShow("demo33_driver_trace1.txt");
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_EQ(first.console, std::string(16, '.') + "\n" + kClosing);
    EXPECT_EQ(first.scenes, (std::vector<std::string>{"alku", "vertoki", "killi", "trangi", "kurttu", "kellik",
                                                      "arkipaiva", "tyravyo", "paskaa", "sorkki"}));

    // Header comments, then one line per refresh: k from 0, position and row, two hashes, scene.
    std::istringstream lines(first.trace);
    std::string line;
    // The first line is a header comment naming the data, the module and the rate.
    std::getline(lines, line);
    EXPECT_NE(line.find("# data "), std::string::npos);
    EXPECT_NE(line.find("demo33_driver_e2e.s3m ("), std::string::npos) << line;
    EXPECT_NE(line.find("fps 35"), std::string::npos) << line;
    std::uint64_t expectK = 0;
    unsigned lastPos = 0;
    // Comment lines are skipped. `k` must count up from 0 without gaps, both hashes are 16
    // characters, rows stay within 0..63 and the position never goes back.
    while (std::getline(lines, line)) {
        if (line[0] == '#') continue;
        std::istringstream f(line);
        std::uint64_t k;
        unsigned pos, row;
        std::string screen, dac, scene;
        ASSERT_TRUE(f >> k >> pos >> row >> screen >> dac >> scene) << line;
        ASSERT_EQ(k, expectK++);
        ASSERT_EQ(screen.size(), 16u);
        ASSERT_EQ(dac.size(), 16u);
        ASSERT_LE(row, 63u);
        ASSERT_GE(pos, lastPos) << line;
        lastPos = pos;
    }
    EXPECT_EQ(lastPos, 28u);  // the show ends when the music reaches position 28

    const WholeShow second = runWholeShow("demo33_driver_trace2.txt");
    EXPECT_EQ(second.code, 0);
    // Compared byte for byte: any difference in timing, hashes or scenes between the two runs
    // fails this.
    EXPECT_TRUE(second.trace == first.trace) << "the two runs' traces differ";
}

}  // namespace
