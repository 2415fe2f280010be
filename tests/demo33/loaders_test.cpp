/*
 * Tests the archive loaders of the show: the picture loaders, the palette-record loader and the
 * run-time errors raised on a missing, short or non-ASCII-named archive. The `Loaders` fixture
 * starts the machine and saves the DAC before each test, so palette changes can be measured
 * against that state. `truncated` builds cut-down copies of the fixture archive, and `runError`
 * turns the thrown ExitRequest into its code and error text. Files and folders made during a test
 * are removed in TearDown.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "demo33/facts.h"
#include "scenes/scene_fixture.h"

namespace {

using scenetest::fixturePaletteRecordColour;
using scenetest::fixturePictureColour;
using scenetest::fixturePixel;

class Loaders : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine is started before the DAC is saved, so `dacBefore` is the state the loaders
        // begin from.
        fx.startMachine();
        dacBefore = fx.machine.dac.table();
    }
    // The table holds three components per entry, in the same order as palr, palg and palb.
    std::uint8_t dac(int entry, int k) const { return fx.machine.dac.table()[3 * entry + k]; }
    // Only the first 64000 bytes are picture; the rest of the 65536-byte segment is not compared.
    bool pixelsAre(platform::Seg s, int n) const {
        for (std::uint32_t o = 0; o < 64000; ++o)
            if (s[static_cast<std::uint16_t>(o)] != fixturePixel(n, o)) return false;
        return true;
    }
    // A copy of the fixture archive cut to `size` bytes.
    std::filesystem::path truncated(std::uintmax_t size, const std::string& name) {
        // The archive is copied and then resized, which cuts it at `size`; the path is kept so
        // TearDown deletes it.
        const auto path = std::filesystem::temp_directory_path() / name;
        std::filesystem::copy_file(scenetest::fixtureArchive(), path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(path, size);
        made.push_back(path);
        return path;
    }
    // Runs `load`, expecting the run-time error `code`; returns the message.
    template <typename Load>
    std::string runError(int code, Load load) {
        // The error code comes from the thrown ExitRequest and the message from the fixture's
        // error stream. If nothing is thrown, a failure is recorded and an empty string returned.
        try {
            load();
        } catch (const platform::ExitRequest& e) {
            EXPECT_EQ(e.code, code);
            return fx.errors.str();
        }
        ADD_FAILURE() << "no run-time error";
        return {};
    }

    void TearDown() override {
        // Paths are removed in the order they were added. The folder test adds the file before its
        // folder, so the folder is already empty when its turn comes.
        for (const auto& p : made) std::filesystem::remove(p);
    }

    scenetest::SceneFixture fx;
    std::array<std::uint8_t, 768> dacBefore{};
    std::vector<std::filesystem::path> made;
};

TEST_F(Loaders, PictureLoadersDifferOnlyInWhatTheyDoWithThePalette) {
    auto& show = fx.show;
    show.loadscipak(9, show.vs, 0);
    EXPECT_TRUE(pixelsAre(show.vs, 9));
    EXPECT_EQ(fx.machine.dac.table(), dacBefore);

    show.loadscipak(2, show.vs2, 2);  // any flag other than 0 sets all 256 entries
    EXPECT_TRUE(pixelsAre(show.vs2, 2));
    for (int e = 0; e < 256; ++e)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(dac(e, k), fixturePictureColour(2, e, k)) << e;

    // With 120, entries 121..255 take picture 4's colours and entries 0..120 keep picture 2's.
    show.loadsci3pak(4, show.vs2, 120);
    EXPECT_TRUE(pixelsAre(show.vs2, 4));
    for (int e = 0; e < 256; ++e)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(dac(e, k), e > 120 ? fixturePictureColour(4, e, k) : fixturePictureColour(2, e, k)) << e;

    const auto dacNow = fx.machine.dac.table();
    show.loadpaleescipak(21, show.vs4);  // the last picture, directly before the palette records
    EXPECT_TRUE(pixelsAre(show.vs4, 21));
    // The DAC is untouched: this loader writes the palette only into palr, palg and palb.
    EXPECT_EQ(fx.machine.dac.table(), dacNow);
    for (int e = 0; e < 256; ++e) {
        ASSERT_EQ(show.palr[e], fixturePictureColour(21, e, 0));
        ASSERT_EQ(show.palg[e], fixturePictureColour(21, e, 1));
        ASSERT_EQ(show.palb[e], fixturePictureColour(21, e, 2));
    }

    // Loading again gives the same contents: nothing is cached, the file is closed each time.
    for (int n = 0; n < 3; ++n) show.loadscipak(9, show.vs3, 0);
    EXPECT_TRUE(pixelsAre(show.vs3, 9));
}

// A value of 1 in `buf` writes the record into palr/palg/palb, and a value of 1 in `setc` writes
// it into the DAC. Any other value, such as 0 or 2, writes neither, so {2, 2} leaves every entry
// at 0x3F.
TEST_F(Loaders, PaletteRecordFlags) {
    auto& show = fx.show;
    const struct {
        std::uint8_t buf, setc;
        bool toTarget, toDac;
    } cases[] = {
        {0, 0, false, false}, {2, 2, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
    for (const auto& c : cases) {
        // Every entry starts at 0x3F so that any entry left unwritten stands out.
        show.palr.fill(0x3F);
        show.palg.fill(0x3F);
        show.palb.fill(0x3F);
        for (int e = 0; e < 256; ++e) fx.machine.dac.set(e, 0x3F, 0x3F, 0x3F);
        show.loadpalettez(22, c.buf, c.setc);
        for (int e = 0; e < 256; ++e) {
            const std::uint8_t r = fixturePaletteRecordColour(22, e, 0), b = fixturePaletteRecordColour(22, e, 2);
            ASSERT_EQ(show.palr[e], c.toTarget ? r : 0x3F) << int(c.buf) << int(c.setc);
            ASSERT_EQ(show.palb[e], c.toTarget ? b : 0x3F) << int(c.buf) << int(c.setc);
            ASSERT_EQ(dac(e, 0), c.toDac ? r : 0x3F) << int(c.buf) << int(c.setc);
            ASSERT_EQ(dac(e, 2), c.toDac ? b : 0x3F) << int(c.buf) << int(c.setc);
        }
    }
}

// A missing archive raises code 2 with a message naming the path it tried.
TEST_F(Loaders, MissingArchiveIsFileNotFound) {
    fx.machine.files.setOverride(demo33::kArchiveName,
                                 std::filesystem::temp_directory_path() / "demo33_no_such_archive.dat");
    const std::string message = runError(2, [&] { fx.show.loadscipak(0, fx.show.vs, 0); });
    EXPECT_NE(message.find("demo33_no_such_archive.dat: cannot open"), std::string::npos) << message;
}

// A data folder whose name the narrow code page of a system cannot spell is opened all the same,
// and a message names it in UTF-8.
TEST_F(Loaders, ArchiveInAFolderNamedInAnyLanguage) {
    // A UTF-8 name with accented Latin and Japanese characters.
    const std::u8string name = u8"demo33 d\u00e4t\u00e4 \u30c7\u30fc\u30bf";
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(scenetest::fixtureArchive(), dir / "data.dat",
                               std::filesystem::copy_options::overwrite_existing);
    made.push_back(dir / "data.dat");
    made.push_back(dir);
    fx.machine.files.setOverride("data.dat", dir / "data.dat");
    fx.show.loadscipak(5, fx.show.vs, 0);
    EXPECT_TRUE(pixelsAre(fx.show.vs, 5));

    fx.machine.files.setOverride("data.dat", dir / "none.dat");
    const std::string message = runError(2, [&] { fx.show.loadscipak(0, fx.show.vs, 0); });
    // The char8_t bytes are copied unchanged into a std::string so they can be searched for in the
    // message.
    const std::string utf8Name(name.begin(), name.end());
    EXPECT_NE(message.find(utf8Name), std::string::npos) << message;
}

// Per the message, picture 3's pixels start at byte 195112, so the copy ends 1000 bytes later at
// 196112. The loader raises code 100 after copying the 1000 bytes it got.
TEST_F(Loaders, ShortPixelsWriteOnlyWhatWasRead) {
    // Picture 3's record cut 1,000 bytes into its pixels.
    using namespace demo33;
    fx.machine.files.setOverride(
        kArchiveName,
        truncated(kPictureRecordBytes * 3 + kPictureHeaderBytes + kPaletteBytes + 1000, "demo33_short_pixels.dat"));
    // All 65536 bytes are filled with 0xAA, so any write past the bytes read would show.
    std::memset(fx.show.vs.data(), 0xAA, 65536);
    const std::string message = runError(100, [&] { fx.show.loadscipak(3, fx.show.vs, 0); });
    EXPECT_NE(message.find("demo33_short_pixels.dat: cannot read 64000 bytes (picture pixels) at byte 195112: "
                           "file too short (1000 read)"),
              std::string::npos)
        << message;
    for (std::uint32_t o = 0; o < 1000; ++o) ASSERT_EQ(fx.show.vs[static_cast<std::uint16_t>(o)], fixturePixel(3, o));
    for (std::uint32_t o = 1000; o < 65536; ++o) ASSERT_EQ(fx.show.vs[static_cast<std::uint16_t>(o)], 0xAA) << o;
}

TEST_F(Loaders, ShortPaletteRecordStopsAtTheMissingEntry) {
    // Record 7 starts at 1,425,116 + 6 * 768; 100 whole entries and one component are there.
    using namespace demo33;
    fx.machine.files.setOverride(kArchiveName,
                                 truncated(kPaletteSection + 6 * kPaletteBytes + 301, "demo33_short_palette.dat"));
    // Only palr is filled: entry 100's red component is the byte that would change if the partial
    // entry were stored.
    fx.show.palr.fill(0x3F);
    const std::string message = runError(100, [&] { fx.show.loadpalettez(7, 1, 0); });
    // The record starts at 1,425,116 + 4,608 = 1,429,724. The 300 bytes of entries 0..99 bring the
    // next read to 1,430,024, where only one of entry 100's three bytes is left.
    EXPECT_NE(message.find("cannot read 3 bytes (a palette entry) at byte 1430024"), std::string::npos) << message;
    EXPECT_EQ(fx.show.palr[99], fixturePaletteRecordColour(7, 99, 0));
    EXPECT_EQ(fx.show.palr[100], 0x3F);
}

}  // namespace
