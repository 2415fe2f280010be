#pragma once
// The show: the driver, the picture loaders, the music cues and abort path, the drawing
// primitives and the ten scenes. It derives from the video and input layer (which derives
// from the memory-manager unit and the run time), so every procedure sees the same names the
// original program saw, and from Globals, the one struct of the show's variables.
#include <cstdint>
#include <string>
#include <vector>

#include "demo33/globals.h"
#include "vekunit/vekunit.h"

namespace demo33 {

using vekunit::SegA000;

// The closing line, in code page 437 ("ä" is 84h).
inline constexpr char kClosingLine[] =
    "  a-pi-na ja ko-ril-la k\x84veliv\x84t torilla, apinalla o isompi kalu ku vunolla. ";

class Show : public vekunit::Vekunit, public Globals {
public:
    explicit Show(platform::Machine& m);

    // The program body. `args` are the command-line parameters after the program name; only
    // the first is looked at ("nosound"). Returns the exit code.
    int run(const std::vector<std::string>& args);

    // --- Driver
    void cls(Seg lvseg);
    void clear(Seg lvseg, std::uint8_t c);
    void startup(const std::vector<std::string>& args);  // buffers, kit, module, banks, pictures
    void buildSineTables();
    void scenes();                                        // the ten scenes in order
    void normalEnding();
    // Both endings: stop and free the music, close the kit, release the five buffers.
    void stopMusicAndReleaseBuffers();
    void writeClosingLine();

    // --- Picture archive
    void loadscipak(std::int32_t num, Seg minne, std::uint16_t palew);
    void loadsci3pak(std::int32_t num, Seg mihin, std::uint16_t alas);
    void loadpaleescipak(std::int32_t num, Seg mihin);
    void loadpalettez(std::uint8_t nummer, std::uint8_t buf, std::uint8_t setc);

    // --- Music
    // The information refresh: MP := midasMP; MP^.GetInformation(@info). A request to leave
    // (window closed, Ctrl+C) takes the abort path here.
    void musicRefresh();
    // Esc test of a frame loop: the abort path when key[1] is down.
    void escTest() {
        if (key[1] != 0) abortPath();
    }
    [[noreturn]] void abortPath();

    // --- Lines and plots
    void lina(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend);
    void livalo(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend);
    void linea(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t j);
    void lineb(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t j);
    void putsini();
    void mies5b(std::int16_t x, std::int16_t y);
    void puttext(std::uint16_t x, std::uint16_t randi);
    void fflip(Seg mista, Seg mihin);

    // --- Sprites and picture shifts
    void sprite2(std::int16_t tausta, std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk,
                 std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin);
    void tsang(std::uint16_t kohta);
    void tsang2(std::int16_t kohta);
    void tsang3(std::uint16_t kohta, Seg mista, Seg mihin);
    // The drift of a lookup map: `words` little-endian word additions at offsets 0, 1, 2, ...
    // in order, `even` at even offsets and `odd` at odd ones. They overlap, so each carries
    // into the next; the high byte of the last lands at offset `words`.
    static void driftWords(std::uint8_t* map, std::uint32_t words, std::uint16_t even, std::uint16_t odd);

    // --- Scenes, in playing order
    void alku();
    void drotate();
    void vertoki();
    void killi();
    void trangi();
    void kurttu();
    void kellik();
    void arkipaiva();
    void tyravyo();
    void paskaa();
    void joule();
    void aurinko();
    void sorkki();
};

}  // namespace demo33
