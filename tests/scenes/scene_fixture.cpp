/*
 * Builds a synthetic data archive and a prepared machine and show, so that a scene test can run
 * one scene on known data. fixtureArchive writes the archive once per process, and the constructor
 * points the show's archive name at it. startMachine readies the buffers, expanded memory, video
 * mode, sine tables and keyboard handler. playScript swaps the music loader for scripted steps and
 * starts playback. Because the pixel and colour formulas are public, tests can recompute any
 * expected byte.
 */
#include "scene_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

#include "demo33/facts.h"

namespace scenetest {

// Mixes offset, picture number and row so that neighbouring pixels and pictures differ; for n = 0
// and o = 321 it gives 321 + 0 + 1 = 322, which is masked to 66.
std::uint8_t fixturePixel(int n, std::uint32_t o) {
    return static_cast<std::uint8_t>((o * (2u * n + 1) + 13u * n + (o / 320)) & 0xFF);
}
// Both colour formulas are masked to 0..63.
std::uint8_t fixturePictureColour(int n, int i, int k) { return static_cast<std::uint8_t>((i + 5 * n + 21 * k) & 63); }
std::uint8_t fixturePaletteRecordColour(int m, int i, int k) {
    return static_cast<std::uint8_t>((3 * i + 7 * m + 11 * k) & 63);
}

namespace {
// A file removed when the test process ends.
struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};
}  // namespace

std::filesystem::path fixtureArchive() {
    // As a function-local static, the archive is written only on the first call, and the static's
    // destructor deletes it when the process exits.
    static const TemporaryFile file{[] {
        // One file per test process: tests run in parallel and must not rewrite each other's archive.
        auto p = std::filesystem::temp_directory_path() /
                 ("demo33_scene_fixture_data_" + std::to_string(::getpid()) + ".dat");
        using namespace demo33;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        // Each picture record has a header left zeroed, then 256 RGB triples, then the pixels.
        for (int n = 0; n < static_cast<int>(kPictureCount); ++n) {
            std::string rec(kPictureRecordBytes, '\0');
            for (int i = 0; i < 256; ++i)
                for (int k = 0; k < 3; ++k)
                    rec[kPictureHeaderBytes + 3 * i + k] = static_cast<char>(fixturePictureColour(n, i, k));
            for (std::uint32_t o = 0; o < kPixelBytes; ++o)
                rec[kPictureHeaderBytes + kPaletteBytes + o] = static_cast<char>(fixturePixel(n, o));
            out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
        }
        // Palette records are numbered from 1, and each holds only a palette.
        for (int m = 1; m <= static_cast<int>(kLastPaletteRecord); ++m) {
            std::string rec(kPaletteBytes, '\0');
            for (int i = 0; i < 256; ++i)
                for (int k = 0; k < 3; ++k) rec[3 * i + k] = static_cast<char>(fixturePaletteRecordColour(m, i, k));
            out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
        }
        return p;
    }()};
    return file.path;
}

SceneFixture::SceneFixture(std::uint16_t emsPages)
    : machine(platform::MachineConfig{emsPages, &console, &errors}), show(machine) {
    machine.files.setOverride(demo33::kArchiveName, fixtureArchive());
}

void SceneFixture::startMachine() {
    for (platform::Seg* p : {&show.vs, &show.vs2, &show.vs3, &show.vs4, &show.vs5}) *p = machine.memory.allocate();
    show.setems();
    show.gfx400();
    show.buildSineTables();
    show.setkeyint();
}

void SceneFixture::playScript(std::vector<Step> steps) {
    // The lambda owns the steps, so every load builds a fresh ScriptedMusic from the same list;
    // the path and flag are ignored.
    machine.midas.loader = [steps = std::move(steps)](const std::filesystem::path&, bool) {
        return std::make_unique<platform::ScriptedMusic>(steps);
    };
    // The module is stored in show.module, as the first scene would leave it.
    show.module = machine.midas.midasLoadModule(demo33::kModuleName, platform::mpS3M, nullptr);
    machine.midas.midasPlayModule(show.module, 0);
}

std::vector<Step> SceneFixture::rows(std::uint16_t first, std::uint16_t last, int perRow) {
    return platform::ScriptedMusic::rows(first, last, perRow);
}

}  // namespace scenetest
