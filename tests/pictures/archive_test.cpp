// The archive's layout, its determinism, the safe write, and the contact sheet.
#include "tools/pictures/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "demo33/facts.h"
#include "tools/pictures/sheet.h"

namespace demo33::pictures {
namespace {

// The pictures and archive are built once for the whole suite and shared by every test in it.
class ArchiveTest : public ::testing::Test {
protected:
    // Raw pointers are created here and deleted in TearDownTestSuite; each test reads them and
    // none changes them.
    static void SetUpTestSuite() {
        pictures_ = new std::vector<Picture>(make_pictures());
        archive_ = new std::vector<std::uint8_t>(build_archive(*pictures_));
    }
    static void TearDownTestSuite() {
        delete pictures_;
        delete archive_;
    }
    static std::vector<Picture>* pictures_;
    static std::vector<std::uint8_t>* archive_;
};
std::vector<Picture>* ArchiveTest::pictures_ = nullptr;
std::vector<std::uint8_t>* ArchiveTest::archive_ = nullptr;

TEST_F(ArchiveTest, HasTheSizeTheShowNeeds) {
    // 22 records of 64,778 bytes, then palette records up to number 22 at least: the layout the
    // show reads (demo33/facts.h).
    EXPECT_EQ(kRecordBytes, demo33::kPictureRecordBytes);
    // 22 records of 64,778 bytes end at 1,425,116, where the palette section begins.
    EXPECT_EQ(kPaletteSection, 1425116u);
    EXPECT_EQ(kPaletteSection, demo33::kPaletteSection);
    EXPECT_GE(archive_->size(), demo33::kArchiveBytes);
    // The palette section holds kPaletteRecords records of 768 bytes each, with nothing after
    // them.
    EXPECT_EQ(archive_->size(), kPaletteSection + 768u * kPaletteRecords);
}

TEST_F(ArchiveTest, PicturesSitAtTheirRecordOffsets) {
    for (int n = 0; n < kPictures; ++n) {
        const Picture& p = (*pictures_)[static_cast<std::size_t>(n)];
        // Each record puts its 768-byte palette at offset 10 and its pixels at 778, right after
        // the palette.
        const auto rec = archive_->begin() + static_cast<std::ptrdiff_t>(64778u * static_cast<unsigned>(n));
        EXPECT_TRUE(std::equal(p.palette.begin(), p.palette.end(), rec + 10)) << "palette of picture " << n;
        EXPECT_TRUE(std::equal(p.pixels.bytes().begin(), p.pixels.bytes().end(), rec + 778))
            << "pixels of picture " << n;
    }
}

TEST_F(ArchiveTest, PaletteRecordsAreNumberedFromOne) {
    for (int m : {1, 7, 11, 22}) {
        const Palette pal = make_palette_record(m);
        // Record m sits at 768 * (m - 1), so record 1 starts the section and record 22 sits at
        // 1,425,116 + 16,128.
        const auto at = archive_->begin() + static_cast<std::ptrdiff_t>(1425116u + 768u * static_cast<unsigned>(m - 1));
        EXPECT_TRUE(std::equal(pal.begin(), pal.end(), at)) << "palette record " << m;
    }
}

TEST_F(ArchiveTest, EveryPaletteComponentIsASixBitValue) {
    for (int n = 0; n < kPictures; ++n)
        for (std::size_t i = 0; i < 768; ++i)
            ASSERT_LE((*archive_)[64778u * static_cast<unsigned>(n) + 10 + i], 63) << "picture " << n << " byte " << i;
    // Runs from the section start to the end of the archive, covering every palette record.
    for (std::size_t i = kPaletteSection; i < archive_->size(); ++i)
        ASSERT_LE((*archive_)[i], 63) << "palette section byte " << i - kPaletteSection;
}

// Builds the archive a second time and compares every byte with the suite's copy.
TEST_F(ArchiveTest, TheSameBuildWritesTheSameBytes) { EXPECT_EQ(build_archive(), *archive_); }

TEST_F(ArchiveTest, ContactSheetShowsEveryPictureThroughItsScenePalette) {
    const Image sheet = contact_sheet(*pictures_, 1);
    // Four columns and six rows of cells, each a 320 by 200 picture with 12 pixels of spacing and
    // 16 extra rows of height, plus a 12-pixel outer margin.
    EXPECT_EQ(sheet.width, 4 * (320 + 12) + 12);
    EXPECT_EQ(sheet.height, 6 * (200 + 16 + 12) + 12);
    // Picture 7 is seen brightened by 10 through palette record 11.
    const Image view = render_view(7, *pictures_);
    const Palette pal = make_palette_record(11);
    // The uint8_t cast wraps the index, so a pixel value of 250 reads entry 4.
    const std::uint8_t v = static_cast<std::uint8_t>((*pictures_)[7].pixels.at(100, 50) + 10);
    // A 6-bit component scales to 8 bits with rounding: 63 gives 255 and 32 gives 130.
    EXPECT_EQ(view.rgb[3 * (50 * 320 + 100)], (pal[3u * v] * 255 + 31) / 63);
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps each test's directory apart, and remove_all clears anything left
        // by an earlier run.
        dir_ = std::filesystem::temp_directory_path() /
               ("pictures_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

std::vector<std::uint8_t> slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TempDir, ArchiveIsWrittenWholeAndReplacesAnOldFile) {
    const auto path = (dir_ / "data.dat").string();
    // The second write must replace the first entirely; three bytes, not the first five with three
    // overwritten.
    write_file_atomically(path, {9, 9, 9, 9, 9});
    write_file_atomically(path, {1, 2, 3});
    EXPECT_EQ(slurp(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(TempDir, AFailedWriteNamesTheFileAndLeavesNothing) {
    // The parent directory does not exist, so the write must fail.
    const auto path = (dir_ / "missing" / "data.dat").string();
    try {
        write_file_atomically(path, {1});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The path is built with filesystem so its separator matches the one in the error message.
        const std::string named = (std::filesystem::path("missing") / "data.dat").string();  // "\\" on Windows
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
    // No partial file may remain at the target after a failed write.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TempDir, ContactSheetIsAPng) {
    const auto path = (dir_ / "sheet.png").string();
    // A 2 by 1 image, one red pixel and one blue; only the PNG signature is checked.
    write_png(path, Image{2, 1, {255, 0, 0, 0, 0, 255}});
    const auto bytes = slurp(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
}

}  // namespace
}  // namespace demo33::pictures
