// The program body: start-up, preloading, the ten scenes and the normal ending.
#include <cmath>
#include <new>
#include <string>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"

namespace demo33 {

// The show is the video layer itself, built on the given machine; its buffers, music and banks are
// set up later by startup, not here.
Show::Show(platform::Machine& m) : vekunit::Vekunit(m) {}

// Runs the show in the order it needs: buffers, music and preloaded banks, the 400-line mode, the
// sine tables, the key handler, the ten scenes, then the ending. An ExitRequest thrown anywhere
// returns its code instead of 0 and skips normalEnding.
int Show::run(const std::vector<std::string>& args) {
    try {
        startup(args);
        gfx400();
        buildSineTables();
        setkeyint();
        scenes();
        normalEnding();
        return 0;
    } catch (const platform::ExitRequest& exit) {
        return exit.code;
    }
}

// Starts part way, at scene index first: only the music is set up again and the key handler
// installed. startup, gfx400 and buildSineTables are not called, so whatever they would provide
// has to come from restore, which runs before the scenes.
int Show::run(const std::vector<std::string>& args, std::size_t first, const std::function<void(Show&)>& restore) {
    try {
        auto& kit = machine.midas;
        kit.midasSetDefaults();
        // Sound is switched off only when "nosound" is the first argument.
        if (!args.empty() && args[0] == "nosound") kit.midasSDNumber = platform::Midas::kNoSoundDevice;
        kit.midasInit();
        toASCIIZ(str.data(), kModuleName);
        module = kit.midasLoadModule(str.data(), platform::mpS3M, nullptr);
        setkeyint();
        restore(*this);
        scenes(first);
        normalEnding();
        return 0;
    } catch (const platform::ExitRequest& exit) {
        return exit.code;
    }
}

void Show::startup(const std::vector<std::string>& args) {
    auto& kit = machine.midas;
    // Five 64 KB screen buffers, each cleared; a failed allocation becomes RunError 203.
    for (Seg* p : {&vs, &vs2, &vs3, &vs4, &vs5}) {
        try {
            *p = machine.memory.allocate();
        } catch (const std::bad_alloc&) {
            RunError(203, "heap overflow: cannot obtain a 64 KB screen buffer");
        }
        cls(*p);
    }
    kit.midasSetDefaults();
    if (!args.empty() && args[0] == "nosound") kit.midasSDNumber = platform::Midas::kNoSoundDevice;
    kit.midasInit();
    toASCIIZ(str.data(), kModuleName);
    module = kit.midasLoadModule(str.data(), platform::mpS3M, nullptr);
    // Must come before the emspage calls below, which map banks into emmpage.
    setems();

    auto dot = [this] {
        // A failed progress dot ends the show with RunError 101.
        if (!machine.console.write(".")) RunError(101, "console: write failed");
    };
    // The mapped bank's picture bytes become independent random colours base..base + count - 1.
    auto fillNoise = [this](std::uint32_t count, std::uint32_t base) {
        // The counter is 32-bit so the loop reaches 64000 without wrapping; fillNoise(16, 224)
        // gives colours 224..239.
        for (std::uint32_t off = 0; off < 64000; ++off)
            emmpage[static_cast<std::uint16_t>(off)] = static_cast<std::uint8_t>(Random(count) + base);
    };
    // The odd bytes of the mapped bank take the odd bytes of vs3.
    auto mergeOddBytes = [this] {
        for (std::uint32_t n = 0; n < 32000; ++n) {
            const auto o = static_cast<std::uint16_t>(2 * n + 1);
            emmpage[o] = vs3[o];
        }
    };

    // Preloading: pictures into banks, noise banks, and banks merged from two pictures.
    emspage(2);
    // Bank 2 is noise in colours 224..239.
    fillNoise(16, 224);
    loadscipak(14, vs5, 0), dot();
    emspage(3), loadscipak(4, emmpage, 0), dot();
    emspage(4), loadscipak(11, emmpage, 0), dot();
    emspage(5), loadscipak(15, emmpage, 0), dot();
    emspage(6), loadscipak(9, emmpage, 0), dot();
    emspage(7), loadscipak(17, emmpage, 0), dot();
    emspage(8), loadscipak(16, emmpage, 0), dot();
    // vs3 serves as scratch here: bank 7's picture is copied into it, and bank 8 then takes its
    // odd bytes.
    emspage(7), flip(emmpage, vs3);
    emspage(8);
    mergeOddBytes();
    loadscipak(17, vs3, 0), dot();
    emspage(7), loadscipak(6, emmpage, 0);
    // n runs to 21332, so the last write lands at offset 63997, inside the 64000-byte picture.
    for (std::uint32_t n = 0; n <= 21332; ++n)
        emmpage[static_cast<std::uint16_t>(3 * n + 1)] = vs3[static_cast<std::uint16_t>(3 * n)];
    dot();
    emspage(9), loadscipak(18, emmpage, 0), dot();
    emspage(10), loadscipak(19, emmpage, 0), dot();
    emspage(11), loadscipak(6, emmpage, 0);
    flip(emmpage, vs3);
    emspage(10);
    mergeOddBytes();
    dot();
    // vs3 was only scratch for the merges and is cleared again.
    cls(vs3);
    emspage(12);
    // Bank 12 is noise in colours 240..244.
    fillNoise(5, 240);
    emspage(13), loadscipak(20, emmpage, 0), dot();
    emspage(11), loadscipak(21, emmpage, 0), dot();
    emspage(14), loadscipak(8, emmpage, 0), dot();
    emspage(15), loadscipak(7, emmpage, 0), dot();
}

void Show::buildSineTables() {
    // Double precision gives exactly the tables the show was drawn with.
    for (i = 0;; ++i) {
        // For i = 10: sin(0.25) × 8 = 1.979, which truncates to 1.
        sini[i] = static_cast<std::int8_t>(std::trunc(std::sin(i * 0.025) * 8.0));
        cosi[i] = static_cast<std::int8_t>(std::trunc(std::cos((i + 60) * 0.0258) * 16.0 / 4.0));
        if (i == 255) break;  // a counted loop leaves its counter at the last value
    }
}

void Show::scenes(std::size_t first) {
    const std::pair<const char*, void (Show::*)()> order[] = {
        {"alku", &Show::alku},           {"vertoki", &Show::vertoki}, {"killi", &Show::killi},
        {"trangi", &Show::trangi},       {"kurttu", &Show::kurttu},   {"kellik", &Show::kellik},
        {"arkipaiva", &Show::arkipaiva}, {"tyravyo", &Show::tyravyo}, {"paskaa", &Show::paskaa},
        {"sorkki", &Show::sorkki}};
    // A first of 10 or more runs no scene.
    for (std::size_t n = first; n < std::size(order); ++n) {
        const auto [name, scene] = order[n];
        // The hook runs before machine.scene changes, so it still sees the previous scene's name.
        if (beforeScene) beforeScene(*this, n);
        machine.scene = name;
        (this->*scene)();
    }
}

void Show::writeClosingLine() {
    if (!machine.console.write(std::string(kClosingLine) + "\r\n")) RunError(101, "console: write failed");
}

void Show::stopMusicAndReleaseBuffers() {
    auto& kit = machine.midas;
    kit.midasStopModule(module);
    kit.midasFreeModule(module);
    kit.midasClose();
    // Each buffer is reset to an empty Seg after release, so none keeps a released segment.
    for (Seg* p : {&vs, &vs2, &vs3, &vs4, &vs5}) {
        machine.memory.release(*p);
        *p = Seg{};
    }
}

void Show::normalEnding() {
    // Text mode, EMS pages, key handler, music and buffers are undone in that order, and the
    // closing line is written last.
    txt();
    Deallocate_pages(emm_handle);
    resetkeyint();
    stopMusicAndReleaseBuffers();
    writeClosingLine();
}

}  // namespace demo33
