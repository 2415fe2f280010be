#pragma once
// The show: the driver, the picture loaders, the music cues and abort path, the drawing
// primitives and the ten scenes. It derives from the video and input layer (which derives
// from the memory-manager unit and the run time), so every procedure sees the same names the
// original program saw, and from Globals, the one struct of the show's variables.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The program body from scene `first` (0..9) on, the state before it kept by the host: what
    // lives outside that state is set up again unseen (the kit initialised and the module loaded,
    // the key handler installed), `restore` puts the state back, and the scenes play on from
    // there. Returns the exit code.
    int run(const std::vector<std::string>& args, std::size_t first, const std::function<void(Show&)>& restore);
    // Told before scene `index` starts, the state then complete (the host keeps it).
    std::function<void(Show&, std::size_t index)> beforeScene;

    // --- Driver
    // The show's cls and clear are the unit's: the original program declared copies of its own
    // with the same behaviour, and the scenes called those.
    void startup(const std::vector<std::string>& args);  // buffers, kit, module, banks, pictures
    void buildSineTables();
    void scenes(std::size_t first = 0);  // the ten scenes in order, from scene `first`
    void normalEnding();
    // Both endings: stop and free the music, close the kit, release the five buffers.
    void stopMusicAndReleaseBuffers();
    void writeClosingLine();

    // --- Picture archive
    // Picture `num` (0..21) into the picture bytes of `minne`/`mihin`, its palette into the DAC
    // when `palew` is not 0 (loadscipak), into the DAC for the entries above `alas` only
    // (loadsci3pak), or into the target palr, palg, palb (loadpaleescipak).
    void loadscipak(std::int32_t num, Seg minne, std::uint16_t palew);
    void loadsci3pak(std::int32_t num, Seg mihin, std::uint16_t alas);
    void loadpaleescipak(std::int32_t num, Seg mihin);
    // Palette record `nummer` (from 1) into the target when `buf` is 1, into the DAC when `setc` is 1.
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

    // --- Colours
    // Colours first..last (inclusive, upward) become the grey (level, level, level), level
    // 0..63: one setcolor each, the same port writes as a loop over setcolor.
    void setColours(std::uint8_t first, std::uint8_t last, std::uint8_t level) {
        for (int n = first; n <= last; ++n) setcolor(static_cast<std::uint8_t>(n), level, level, level);
    }
    // All 256 colours: 0 is black, 63 white.
    void setAllColours(std::uint8_t level) { setColours(0, 255, level); }

    // --- Lines and plots
    // The line routines walk from (xstart, ystart) to (xend, yend), both ends included, and add
    // light to the pixels they visit. Coordinates are words: a negative one is far outside.
    // Adds 12 to vs3 (from 209 on the pixel becomes 218); the line ends at its first pixel
    // outside x 1..318, y 1..198.
    void lina(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend);
    // Adds 1 + (e as a word >> 3) to the pixels of vs3 below 66, inside x 2..317, y 1..198;
    // pixels outside are skipped.
    void livalo(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend);
    // Add ehe (linea) or ve (lineb) to the pixels of vs below 245 (linea) or 210 (lineb), inside
    // x 1..318, y 1..198; the sum wraps at 256. `j` is not looked at (the show passes 1).
    void linea(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t j);
    void lineb(std::uint16_t xstart, std::uint16_t ystart, std::uint16_t xend, std::uint16_t yend, std::uint8_t j);
    // Rows 100..199 of vs3 into vs4, each shifted by up to 10 bytes either way along a sine whose
    // phase `g` moves on by 100 a call. Uses x, r, y, se and yys.
    void putsini();
    // Adds columns 1..30, rows 1..30 of vs into vs2 at (x + 1, y + 1) onward, each sum at most
    // 128. x and y are signed: pixels off the picture on any side are skipped. Uses yy and paa.
    void mies5b(std::int16_t x, std::int16_t y);
    // Scatters pixels of vs3 into vs4: picture offsets x + 19,000 down to x + 1, mask bytes of
    // emmpage from x + randi up. A pixel other than 1 goes where its mask byte is 1, nudged by
    // oe and ii. Offsets wrap at 64 KB; the show passes x 3,000, 23,000 or 43,000 and randi
    // 0..1,999.
    void puttext(std::uint16_t x, std::uint16_t randi);
    // Copies the pixels with x + y even from `mista` onto `mihin`: a checkerboard.
    void fflip(Seg mista, Seg mihin);

    // --- Sprites and picture shifts
    // Adds the xk x yk block at (x, y) of `mista` onto (xn, yn) of `mihin`. A pixel is read as
    // a word with its right-hand neighbour and skipped when that word is `tausta`; otherwise the
    // word plus the destination's word at the source offset, at most 65, is written. Offsets
    // are 16-bit and wrap; nothing is clipped.
    void sprite2(std::int16_t tausta, std::uint16_t x, std::uint16_t y, std::uint16_t xk, std::uint16_t yk,
                 std::uint16_t xn, std::uint16_t yn, Seg mista, Seg mihin);
    // The picture shifts: `mihin` takes `mista` moved `kohta` bytes toward offset 0. tsang3 folds
    // the first kohta + 1 bytes in at the end, one place early (kohta 0..63,999 in the show);
    // tsang is tsang3 from emmpage onto vs5; tsang2 shifts vs4 onto vs5 without folding, the
    // end coming from vs4's margin, and does nothing when kohta, as a word, is above 1,536.
    // All three leave their loop counter in k.
    void tsang(std::uint16_t kohta);
    void tsang2(std::int16_t kohta);
    void tsang3(std::uint16_t kohta, Seg mista, Seg mihin);
    // The drift of a lookup map: `words` little-endian word additions at offsets 0, 1, 2, ...
    // in order, `even` at even offsets and `odd` at odd ones. They overlap, so each carries
    // into the next; the high byte of the last lands at offset `words`.
    static void driftWords(std::uint8_t* map, std::uint32_t words, std::uint16_t even, std::uint16_t odd);

    // --- Scenes, in playing order
    // Every cue of a scene is one `if`, in the order the cues are tested: the test of the music
    // (pos, row) and of the stage (tovri), then on the same line what the cue does, e.g.
    //     if (row > 23 && tovri < 2) { ++tovri; setAllColours(63); }
    // Several cues can fire in the same frame; each is tested after the earlier ones have acted.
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
